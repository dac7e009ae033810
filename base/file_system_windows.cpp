/*
 * Answers the same questions as the POSIX side, through Win32. A file is opened for its attributes
 * only, and its BY_HANDLE_FILE_INFORMATION becomes a FileInfo with made-up POSIX type and
 * permission bits. FILETIME values are converted to and from POSIX seconds and nanoseconds.
 * Handles opened here are closed on every return and every throw, and runtime descriptors reach
 * Win32 through handle_of.
 */
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/win32.h"

namespace ombrix {
namespace {

// FILETIME counts 100-nanosecond steps from 1601; POSIX time counts seconds from 1970.
constexpr std::int64_t epoch_difference = 11644473600LL;

void set_seconds(FileInfo& info, const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
  // Example: 116444736012345678 ticks give 11644473601 whole seconds, which less the epoch
  // difference is 1 second; the remaining 2345678 ticks of 100 ns give 234567800 nanoseconds.
  info.modified_seconds = ticks / 10000000 - epoch_difference;
  info.modified_nanoseconds = static_cast<long>(ticks % 10000000) * 100;
}

// A folder, a link (a symbolic link or a junction: any name-surrogate reparse point) or a file.
std::uint32_t mode_of(DWORD attributes, bool link) {
  // Windows keeps no such bits, so fixed ones stand in: 0777 for a link, 0755 for a folder, and
  // 0444 or 0644 for a file, as it is read-only or not.
  if (link) return file_type::link | 0777;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return file_type::folder | 0755;
  return file_type::regular | ((attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
}

FileInfo info_of(HANDLE handle, bool link, const std::string& shown_as) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!GetFileInformationByHandle(handle, &data)) throw windows_failure(GetLastError(), shown_as);
  FileInfo info;
  info.mode = mode_of(data.dwFileAttributes, link);
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  set_seconds(info, data.ftLastWriteTime);
  // The volume serial and the file index together identify the file, as device and inode do on
  // POSIX; device_number stays 0.
  info.identity = {.device = data.dwVolumeSerialNumber,
                   .index = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) |
                            data.nFileIndexLow};
  info.link_count = data.nNumberOfLinks;
  return info;
}

bool is_missing(DWORD error) {
  // A name that cannot be used, or a network path that cannot be reached, counts as nothing there,
  // just like a path that does not exist.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

std::optional<FileInfo> file_info(const std::string& path, bool follow_links) {
  const std::wstring wide = widened(path);
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // folders open too
  bool link = false;
  // Without following links, the attributes decide first: a reparse point is opened as itself, and
  // anything else is opened normally.
  if (!follow_links) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
      if (is_missing(GetLastError())) return std::nullopt;
      throw windows_failure(GetLastError(), path);
    }
    link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  }
  // Attributes only and shared every way, so a file that is open elsewhere can still be examined.
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (is_missing(GetLastError())) return std::nullopt;
    throw windows_failure(GetLastError(), path);
  }
  // The handle is closed whether info_of returns or throws.
  try {
    const FileInfo info = info_of(handle, link, path);
    CloseHandle(handle);
    return info;
  } catch (...) {
    CloseHandle(handle);
    throw;
  }
}

FileInfo file_info(int fd, const std::string& shown_as) {
  return info_of(handle_of(fd), false, shown_as);
}

std::vector<std::string> list_folder(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  // The pattern \* lists everything; FindExInfoBasic leaves out the short 8.3 names.
  const HANDLE search = FindFirstFileExW(widened(folder + "\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) throw windows_failure(GetLastError(), folder);
  std::vector<std::string> names;
  // The first entry already came with FindFirstFileExW, so the test follows it.
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrowed(name));
  } while (FindNextFileW(search, &found));
  // Saved before FindClose, which may overwrite the last error; ERROR_NO_MORE_FILES is the normal
  // end of a listing.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) throw windows_failure(error, folder);
  return names;
}

std::optional<std::uint64_t> free_bytes(const std::string& path) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(widened(path).c_str(), &available, nullptr, nullptr))
    return std::nullopt;
  // The first output is what is free to this caller, after any quota.
  return available.QuadPart;
}

std::string read_link(const std::string& path) {
  const HANDLE link = CreateFileW(widened(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (link == INVALID_HANDLE_VALUE) throw windows_failure(GetLastError(), path);
  try {
    std::string target = link_target_of(link, path);
    CloseHandle(link);
    return target;
  } catch (...) {
    CloseHandle(link);
    throw;
  }
}

std::string program_file() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer may hold a cut-off path, so the buffer doubles until the length falls short of
    // it: 260 characters filled means a retry with 520.
    if (length < path.size()) return narrowed(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

void set_file_size(int fd, std::uint64_t size, const std::string& shown_as) {
  // _chsize_s returns its error code, and that code is what is reported.
  const errno_t error = _chsize_s(fd, static_cast<long long>(size));
  if (error != 0) throw system_failure(error, shown_as);
}

void set_file_time(int fd, std::int64_t seconds, long nanoseconds, const std::string& shown_as) {
  set_handle_time(handle_of(fd), seconds, nanoseconds, shown_as);
}

void set_handle_time(void* handle, std::int64_t seconds, long nanoseconds,
                     const std::string& shown_as) {
  // The inverse of set_seconds: 1 second and 234567899 nanoseconds give (1 + 11644473600) ×
  // 10000000 + 2345678 ticks, so nanoseconds below 100 are dropped.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>((seconds + epoch_difference) * 10000000 + nanoseconds / 100);
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Creation and access times are passed as null and stay unchanged.
  if (!SetFileTime(handle, nullptr, nullptr, &time)) throw windows_failure(GetLastError(), shown_as);
}

// Windows keeps no POSIX permission bits; its files inherit their folder's access rights.
void set_file_permissions(int, std::uint32_t, const std::string&) {}

std::uint32_t default_file_permissions() { return 0644; }

std::uint64_t file_offset(int fd) {
  const __int64 offset = _lseeki64(fd, 0, SEEK_CUR);
  return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

}  // namespace ombrix
