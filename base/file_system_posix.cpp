#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/failure.h"
#include "base/file_io.h"
#include "base/file_system.h"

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

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::optional<FileInfo> file_info(const std::string& path, bool follow_links) {
  struct stat status {};
  const int result = follow_links ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
  if (result == 0) return info_of(status);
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
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

std::string program_file() { return read_link("/proc/self/exe"); }

}  // namespace ombrix
