#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "base/system_call_faults.h"
#include "base/system_calls.h"
#include "base/win32.h"

namespace ombrix::sys {
namespace {

using detail::plain;
using detail::transfer;

// The C runtime's errno for a Windows error of a read or a write.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

// ReadFile and WriteFile at an offset of their own move the handle's file pointer, which POSIX's
// pread and pwrite leave alone: the pointer is put back, so a reader that reads on from it (the
// TAR reader after the gzip probe) starts where it was. Every reader opens its own descriptor,
// so no other thread moves it meanwhile.
template <typename Call>
ssize_t at_offset(int fd, off_t offset, Call&& call) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  LARGE_INTEGER here{};
  LARGE_INTEGER zero{};
  SetFilePointerEx(handle, zero, &here, FILE_CURRENT);
  struct PutBack {
    HANDLE handle;
    LARGE_INTEGER position;
    ~PutBack() { SetFilePointerEx(handle, position, nullptr, FILE_BEGIN); }
  } put_back{handle, here};
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD moved = 0;
  if (call(handle, &position, &moved)) return static_cast<ssize_t>(moved);
  const DWORD error = GetLastError();
  if (error == ERROR_HANDLE_EOF) return 0;
  errno = errno_for(error);
  return -1;
}

unsigned chunk(std::size_t size) {
  return static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace

ssize_t read(int fd, void* buffer, std::size_t size) {
  return transfer(Call::read, size, [&](std::size_t n) { return _read(fd, buffer, chunk(n)); });
}

ssize_t pread(int fd, void* buffer, std::size_t size, off_t offset) {
  return transfer(Call::pread, size, [&](std::size_t n) {
    return at_offset(fd, offset, [&](HANDLE handle, OVERLAPPED* position, DWORD* moved) {
      return ReadFile(handle, buffer, chunk(n), moved, position);
    });
  });
}

ssize_t write(int fd, const void* bytes, std::size_t size) {
  return transfer(Call::write, size, [&](std::size_t n) { return _write(fd, bytes, chunk(n)); });
}

ssize_t pwrite(int fd, const void* bytes, std::size_t size, off_t offset) {
  return transfer(Call::pwrite, size, [&](std::size_t n) {
    return at_offset(fd, offset, [&](HANDLE handle, OVERLAPPED* position, DWORD* moved) {
      return WriteFile(handle, bytes, chunk(n), moved, position);
    });
  });
}

int close(int fd) {
  const int result = _close(fd);
  if (detail::verdict_for(Call::close) == detail::Verdict::fail) return -1;
  return result;
}

int open_read_only(const std::string& path) {
  // Binary, or the runtime would turn CR LF into LF; not inherited by the engines started.
  return plain(Call::open, [&] {
    const std::wstring wide = widened(path);
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // The runtime refuses a folder as if access were denied; say what it is, as POSIX does.
    if (fd < 0 && errno == EACCES) {
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        errno = EISDIR;
    }
    return fd;
  });
}

void advise_sequential_reading(int) {}

}  // namespace ombrix::sys
