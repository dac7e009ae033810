#include "archive/folder_walk.h"

#include <cerrno>

#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {

std::string join_entry_name(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + '/' + name;
}

const std::string& checked_destination(const std::string& destination) {
  const std::optional<FileInfo> info = file_info(destination, true);
  if (info && info->is_folder()) throw system_failure(EISDIR, destination);
  return destination;
}

WalkExclusions::WalkExclusions(const std::string& destination, int temporary_fd)
    : destination_(absolute_form(destination)) {
  identities_.push_back(file_info(temporary_fd, destination).identity);
  // The archive that stood there before is replaced at the end; it is no source either.
  const std::optional<FileInfo> old = file_info(destination, true);
  if (old && old->is_regular()) identities_.push_back(old->identity);
}

bool WalkExclusions::excludes(const std::string& path, const FileInfo& info) const {
  if (path == destination_) return true;
  for (const FileIdentity& identity : identities_) {
    if (info.identity == identity) return true;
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
    std::optional<FileInfo> info = file_info(item_path, false);
    const bool link = info && info->is_link();
    if (link) info = file_info(item_path, true);
    // Gone since the listing, or a link to nothing: no content to store.
    if (!info) throw system_failure(ENOENT, item_path);
    if (info->is_folder()) {
      if (!link) subfolders.push_back(item);
    } else if (info->is_regular()) {
      const std::string item_name = join_entry_name(name, item);
      visitor.file(WalkedFile{item_path, item_name, *info});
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
