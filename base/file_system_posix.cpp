/*
 * Answers the file-system questions of file_system.h with POSIX calls. Results from stat, lstat
 * and fstat all pass through info_of into one FileInfo, and each failure the caller must see
 * becomes a Failure built from errno and the path as shown. A path where nothing stands comes back
 * as an empty optional rather than a failure, so callers can test for a file without catching.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/posix_links.h"

namespace ombrix {
namespace {

FileInfo info_of(const struct stat& status) {
  return {.mode = status.st_mode,
          .size = static_cast<std::uint64_t>(status.st_size),
          .modified_seconds = status.st_mtim.tv_sec,
          .modified_nanoseconds = status.st_mtim.tv_nsec,
          .identity = {.device = status.st_dev, .index = status.st_ino},
          .link_count = status.st_nlink,
          .device_number = status.st_rdev};
}

// Deleter for the unique_ptr in list_folder, so the folder stream is closed whether the listing
// returns or throws.
struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<FileInfo> file_info(const std::string& path, bool follow_links) {
  struct stat status {};
  const int result = follow_links ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
  if (result == 0) return info_of(status);
  // ENOTDIR means some component of the path is not a folder, so nothing can stand at the path; it
  // counts as missing, like ENOENT.
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  throw system_failure(errno, path);
}

FileInfo file_info(int fd, const std::string& shown_as) {
  struct stat status {};
  if (fstat(fd, &status) != 0) throw system_failure(errno, shown_as);
  return info_of(status);
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
  if (!dir) throw system_failure(errno, folder);
  std::vector<std::string> names;
  while (true) {
    // readdir returns null both at the end and on error; clearing errno beforehand is what tells
    // the two apart.
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (item == nullptr) {
      if (errno != 0) throw system_failure(errno, folder);
      return names;
    }
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
}

std::optional<std::uint64_t> free_bytes(const std::string& path) {
  struct statvfs status {};
  if (statvfs(path.c_str(), &status) != 0) return std::nullopt;
  // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000.
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

std::string read_link(const std::string& path) { return link_target_at(AT_FDCWD, path, path); }

std::string program_file() { return read_link("/proc/self/exe"); }

std::uint32_t default_file_permissions() {
  // Read without changing it: umask() itself would race with other threads creating files.
  static const std::uint32_t permissions = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    // Each line starts with a key token, and a line whose key is not Umask: is skipped whole. A
    // umask of 0022 gives 0666 & ~022 = 0644; with no Umask: line, or no readable file, the value
    // is 0644.
    while (status >> key) {
      if (key == "Umask:") {
        std::string octal;
        status >> octal;
        return 0666u & ~static_cast<std::uint32_t>(std::strtoul(octal.c_str(), nullptr, 8));
      }
      status.ignore(1 << 16, '\n');
    }
    return 0644u;
  }();
  return permissions;
}

void set_file_size(int fd, std::uint64_t size, const std::string& shown_as) {
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) throw system_failure(errno, shown_as);
}

void set_file_time(int fd, std::int64_t seconds, long nanoseconds, const std::string& shown_as) {
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                             {.tv_sec = seconds, .tv_nsec = nanoseconds}};
  if (futimens(fd, times) != 0) throw system_failure(errno, shown_as);
}

void set_file_permissions(int fd, std::uint32_t permissions, const std::string& shown_as) {
  if (fchmod(fd, permissions) != 0) throw system_failure(errno, shown_as);
}

std::uint64_t file_offset(int fd) {
  const off_t offset = lseek(fd, 0, SEEK_CUR);
  // lseek fails on a pipe or socket, which then reports 0.
  return offset < 0 ? 0 : static_cast<std::uint64_t>(offset);
}

}  // namespace ombrix
