#include "archive/safety/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>

#include "base/failure.h"
#include "base/file_io.h"
#include "base/system_calls.h"

namespace ombrix {
namespace {

// Temporary files of running jobs; the only state the jobs share, hence the lock.
std::mutex unfinished_lock;
std::set<std::string>& unfinished() {
  static std::set<std::string> paths;
  return paths;
}

std::string temporary_name_for(const std::string& destination) {
  std::size_t slash = destination.rfind('/');
  std::string folder = slash == std::string::npos ? "" : destination.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  // Hidden, and short enough that a long member name still leaves room for the suffix.
  return folder + "." + base.substr(0, 200) + ".ombrix-XXXXXX";
}

}  // namespace

mode_t process_umask() {
  // Read without changing it: umask() itself would race with other threads creating files.
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
      if (key == "Umask:") {
        std::string octal;
        status >> octal;
        return static_cast<mode_t>(std::strtoul(octal.c_str(), nullptr, 8));
      }
      status.ignore(1 << 16, '\n');
    }
    return static_cast<mode_t>(022);
  }();
  return mask;
}

AtomicFile::AtomicFile(std::string destination)
    : destination_(std::move(destination)),
      temporary_(temporary_name_for(destination_)),
      mode_(0666 & ~process_umask()) {
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) throw system_failure(errno, destination_);
  std::lock_guard<std::mutex> hold(unfinished_lock);
  unfinished().insert(temporary_);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) sys::close(fd_);
  if (!committed_) {
    unlink(temporary_.c_str());
    std::lock_guard<std::mutex> hold(unfinished_lock);
    unfinished().erase(temporary_);
  }
}

void AtomicFile::write(const void* bytes, std::size_t size) {
  write_all(fd_, bytes, size, destination_);
}

void AtomicFile::commit() {
  if (fchmod(fd_, mode_) != 0) throw system_failure(errno, destination_);
  int fd = fd_;
  fd_ = -1;
  if (sys::close(fd) != 0) throw system_failure(errno, destination_);
  if (sys::renameat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str()) != 0)
    throw system_failure(errno, destination_);
  committed_ = true;
  std::lock_guard<std::mutex> hold(unfinished_lock);
  unfinished().erase(temporary_);
}

void remove_unfinished_files() {
  std::lock_guard<std::mutex> hold(unfinished_lock);
  for (const std::string& path : unfinished()) unlink(path.c_str());
  unfinished().clear();
}

}  // namespace ombrix
