#include "base/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace ombrix::sys {
namespace {

// Checked before anything else, so that calls cost nothing extra while no fault is armed.
std::atomic<bool> armed{false};
std::mutex fault_lock;
Fault armed_fault{};
std::uint64_t calls_seen = 0;

enum class Verdict { pass, fail, shorten };

Verdict verdict_for(Call call) {
  if (!armed.load(std::memory_order_relaxed)) return Verdict::pass;
  std::lock_guard hold(fault_lock);
  if (call != armed_fault.call) return Verdict::pass;
  const std::uint64_t number = ++calls_seen;
  if (number < armed_fault.nth || (number > armed_fault.nth && !armed_fault.every_later))
    return Verdict::pass;
  if (armed_fault.short_transfer) return Verdict::shorten;
  errno = armed_fault.error;
  return Verdict::fail;
}

std::size_t shortened(std::size_t size) { return std::max<std::size_t>(size / 2, 1); }

// A transfer call under the armed fault: failed, shortened or as asked.
template <typename Transfer>
ssize_t transfer(Call call, std::size_t size, Transfer&& run) {
  switch (verdict_for(call)) {
    case Verdict::fail:
      return -1;
    case Verdict::shorten:
      return run(size > 1 ? shortened(size) : size);
    case Verdict::pass:
      break;
  }
  return run(size);
}

// A call that moves no bytes: failed or as asked.
template <typename Run>
int plain(Call call, Run&& run) {
  if (verdict_for(call) == Verdict::fail) return -1;
  return run();
}

}  // namespace

ssize_t read(int fd, void* buffer, std::size_t size) {
  return transfer(Call::read, size, [&](std::size_t n) { return ::read(fd, buffer, n); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
  return transfer(Call::pread, size, [&](std::size_t n) { return ::pread(fd, buffer, n, offset); });
}

ssize_t write(int fd, const void* bytes, std::size_t size) {
  return transfer(Call::write, size, [&](std::size_t n) { return ::write(fd, bytes, n); });
}

ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset) {
  return transfer(Call::pwrite, size,
                  [&](std::size_t n) { return ::pwrite(fd, bytes, n, offset); });
}

int open(const char* path, int flags, mode_t mode) {
  return plain(Call::open, [&] { return ::open(path, flags, mode); });
}

int openat(int folder_fd, const char* name, int flags, mode_t mode) {
  return plain(Call::open, [&] { return ::openat(folder_fd, name, flags, mode); });
}

int mkdirat(int folder_fd, const char* name, mode_t mode) {
  return plain(Call::mkdir, [&] { return ::mkdirat(folder_fd, name, mode); });
}

int renameat(int from_folder_fd, const char* from, int to_folder_fd, const char* to) {
  return plain(Call::rename, [&] { return ::renameat(from_folder_fd, from, to_folder_fd, to); });
}

int close(int fd) {
  // The descriptor is closed whatever the verdict: a close that reports an error has still
  // released it, and a test must not leak descriptors.
  const int result = ::close(fd);
  if (verdict_for(Call::close) == Verdict::fail) return -1;
  return result;
}

void advise_sequential_reading(int fd) { posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

void arm_fault(const Fault& fault) {
  std::lock_guard hold(fault_lock);
  armed_fault = fault;
  calls_seen = 0;
  armed.store(true);
}

void disarm_fault() {
  std::lock_guard hold(fault_lock);
  armed.store(false);
  calls_seen = 0;
}

}  // namespace ombrix::sys
