#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the core asks of the file system about files, by path or by open descriptor, in one form
// on every platform.
namespace ombrix {

// The type bits of a file's mode, as POSIX numbers them (Windows knows the first three only).
namespace file_type {
inline constexpr std::uint32_t mask = 0170000;
inline constexpr std::uint32_t regular = 0100000;
inline constexpr std::uint32_t folder = 0040000;
inline constexpr std::uint32_t link = 0120000;
inline constexpr std::uint32_t socket = 0140000;
}  // namespace file_type

// Where a file lives: the same identity means the same file, whatever the path that reached it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  std::uint32_t mode = 0;  // type and permission bits
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  long modified_nanoseconds = 0;
  FileIdentity identity;
  std::uint64_t link_count = 1;
  std::uint64_t device_number = 0;  // what a device file stands for

  std::uint32_t type() const { return mode & file_type::mask; }
  bool is_regular() const { return type() == file_type::regular; }
  bool is_folder() const { return type() == file_type::folder; }
  bool is_link() const { return type() == file_type::link; }
};

// The file at `path`, through links or not; nothing when nothing is there. Throws Failure with
// the system's text when it cannot be examined.
std::optional<FileInfo> file_info(const std::string& path, bool follow_links);

// The open file `fd`. Throws Failure with the system's text, naming `shown_as`.
FileInfo file_info(int fd, const std::string& shown_as);

// The names in `folder` in the order the file system lists them, without "." and "..". Throws
// Failure with the system's text when the folder cannot be listed.
std::vector<std::string> list_folder(const std::string& folder);

// The bytes free for this user on the file system that holds `path`; nothing when `path` does
// not exist.
std::optional<std::uint64_t> free_bytes(const std::string& path);

// The target of the link at `path` (a symbolic link; on Windows a junction too), whole however
// long it has grown since it was examined. Throws Failure with the system's text.
std::string read_link(const std::string& path);

// How far into the file `fd` its position lies, for progress: 0 when it cannot be told.
std::uint64_t file_offset(int fd);

// The path of the running program.
std::string program_file();

// What is set on an open file once it is written. Each throws Failure with the system's text,
// naming `shown_as`.
void set_file_size(int fd, std::uint64_t size, const std::string& shown_as);
void set_file_time(int fd, std::int64_t seconds, long nanoseconds, const std::string& shown_as);
// The permission bits (POSIX); Windows keeps its own.
std::uint32_t default_file_permissions();  // what a new file gets: 0666 less the umask
void set_file_permissions(int fd, std::uint32_t permissions, const std::string& shown_as);

}  // namespace ombrix
