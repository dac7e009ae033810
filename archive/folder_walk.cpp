#include "archive/folder_walk.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {
namespace {

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string join_entry_name(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + '/' + name;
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

const std::string& checked_destination(const std::string& destination) {
  struct stat info {};
  if (stat(destination.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw system_failure(EISDIR, destination);
  return destination;
}

WalkExclusions::WalkExclusions(const std::string& destination, int temporary_fd)
    : destination_(absolute_form(destination)) {
  struct stat info {};
  if (fstat(temporary_fd, &info) == 0) identities_.push_back({info.st_dev, info.st_ino});
  // The archive that stood there before is replaced at the end; it is no source either.
  if (stat(destination.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    identities_.push_back({info.st_dev, info.st_ino});
}

bool WalkExclusions::excludes(const std::string& path, const struct stat& info) const {
  if (path == destination_) return true;
  for (const Identity& identity : identities_) {
    if (info.st_dev == identity.device && info.st_ino == identity.inode) return true;
  }
  return false;
}

namespace {

// The walk below a folder whose listing `names` is known.
void walk_listed(const std::string& path, const std::string& name,
                 const std::vector<std::string>& names, const ZipWalkVisitor& visitor) {
  visitor.folder(path, name, names.empty());
  std::vector<std::string> subfolders;
  for (const std::string& item : names) {
    const std::string item_path = join_path(path, item);
    struct stat info {};
    if (lstat(item_path.c_str(), &info) != 0) throw system_failure(errno, item_path);
    const bool link = S_ISLNK(info.st_mode);
    if (link && stat(item_path.c_str(), &info) != 0) throw system_failure(errno, item_path);
    if (S_ISDIR(info.st_mode)) {
      if (!link) subfolders.push_back(item);
    } else if (S_ISREG(info.st_mode)) {
      const std::string item_name = join_entry_name(name, item);
      visitor.file(WalkedFile{item_path, item_name, info});
    }
  }
  for (const std::string& item : subfolders) {
    const std::string sub_path = join_path(path, item);
    std::vector<std::string> sub_names;
    try {
      sub_names = list_folder(sub_path);
    } catch (const Failure&) {
      continue;  // an unlistable subfolder is passed over without a message
    }
    walk_listed(sub_path, join_entry_name(name, item), sub_names, visitor);
  }
}

}  // namespace

void walk_for_zip(const std::string& path, const std::string& name, const ZipWalkVisitor& visitor) {
  walk_listed(path, name, list_folder(path), visitor);
}

}  // namespace ombrix
