#include "base/file_descriptor.h"

#include <cerrno>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/system_calls.h"

namespace ombrix {

FileDescriptor::~FileDescriptor() { reset(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) sys::close(fd_);
  fd_ = -1;
}

FileDescriptor open_for_reading(const std::string& path) {
  FileDescriptor fd(sys::open_read_only(path));
  if (!fd.valid()) throw system_failure(errno, path);
  // A folder opens for reading on POSIX systems, but no reader can read it.
  if (file_info(fd.get(), path).is_folder()) throw system_failure(EISDIR, path);
  return fd;
}

}  // namespace ombrix
