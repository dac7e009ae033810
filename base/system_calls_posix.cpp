/*
 * Routes each file-system call through the fault seam. Calls that move bytes go through transfer,
 * which may fail them or halve the size asked for before the real call runs. The others go through
 * plain, which may fail them before they run. Close runs first and is judged afterwards.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/system_call_faults.h"
#include "base/system_calls.h"

namespace ombrix::sys {

using detail::plain;
using detail::transfer;

ssize_t read(int fd, void* buffer, std::size_t size) {
  return transfer(Call::read, size, [&](std::size_t n) { return ::read(fd, buffer, n); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
  return transfer(Call::pread, size, [&](std::size_t n) { return ::pread(fd, buffer, n, offset); });
}

ssize_t write(int fd, const void* bytes, std::size_t size) {
  // A shortened write of 10 bytes reaches the system as 5; a 1-byte call is never shortened below
  // one byte.
  return transfer(Call::write, size, [&](std::size_t n) { return ::write(fd, bytes, n); });
}

ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset) {
  return transfer(Call::pwrite, size,
                  [&](std::size_t n) { return ::pwrite(fd, bytes, n, offset); });
}

int close(int fd) {
  // The descriptor is closed whatever the verdict: a close that reports an error has still
  // released it, and a test must not leak descriptors.
  const int result = ::close(fd);
  if (detail::verdict_for(Call::close) == detail::Verdict::fail) return -1;
  return result;
}

int open_read_only(const std::string& path) {
  // open, openat and open_read_only all count as Call::open, so an armed open fault counts calls
  // across all three.
  return plain(Call::open, [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
}

// This call does not pass through the seam, and posix_fadvise's result is dropped: the advice is
// only a hint.
void advise_sequential_reading(int fd) { posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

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

}  // namespace ombrix::sys
