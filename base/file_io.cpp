/*
 * Wraps read, write, pread and pwrite so that a call interrupted by a signal is simply made again.
 * The write helpers loop until every byte is written, and the positional readers loop until the
 * buffer is full or the file ends. read_full_at and read_exact_at return their failures as values,
 * and the rest throw a Failure naming the path.
 */
#include "base/file_io.h"


#include <cerrno>

#include "base/failure.h"
#include "base/system_calls.h"

namespace ombrix {
namespace {

// Runs one transfer call again while it is interrupted; -1 with errno for any other error.
template <typename Call>
ssize_t uninterrupted(Call&& call) {
  ssize_t got;
  // A call cut short by a signal before it moved any data returns -1 with EINTR and is made again.
  do {
    got = call();
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

void write_all(int fd, const void* bytes, std::size_t size, const std::string& path) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = uninterrupted([&] { return sys::write(fd, next, size); });
    if (written < 0) throw system_failure(errno, path);
    // A write may move fewer bytes than asked, and the rest goes in the next round.
    next += written;
    size -= static_cast<std::size_t>(written);
  }
}

void write_all_at(int fd, const void* bytes, std::size_t size, std::uint64_t offset,
                  const std::string& path) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written =
        uninterrupted([&] { return sys::pwrite(fd, next, size, static_cast<off_t>(offset)); });
    if (written < 0) throw system_failure(errno, path);
    next += written;
    size -= static_cast<std::size_t>(written);
    // pwrite leaves the file offset alone, so the offset for the next round is advanced here.
    offset += static_cast<std::uint64_t>(written);
  }
}

std::size_t read_some(int fd, void* buffer, std::size_t size, const std::string& path) {
  const ssize_t got = uninterrupted([&] { return sys::read(fd, buffer, size); });
  if (got < 0) throw system_failure(errno, path);
  return static_cast<std::size_t>(got);
}

ssize_t read_full_at(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  char* next = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = uninterrupted(
        [&] { return sys::pread(fd, next + done, size - done, static_cast<off_t>(offset + done)); });
    if (got < 0) return -1;
    // A zero count means end of file, so the bytes read so far are returned, fewer than asked.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

std::size_t read_at(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                    const std::string& path) {
  const ssize_t got = read_full_at(fd, buffer, size, offset);
  if (got < 0) throw system_failure(errno, path);
  return static_cast<std::size_t>(got);
}

std::optional<std::string> read_exact_at(int fd, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  // A short read, at end of file or on an error, gives nothing rather than part of the bytes.
  if (read_full_at(fd, bytes.data(), size, offset) != static_cast<ssize_t>(size))
    return std::nullopt;
  return bytes;
}

}  // namespace ombrix
