/*
 * Finds the folder of the program's support files from where its executable sits, and joins names
 * to it. The folder is worked out afresh at every call, and nothing is cached.
 */
#include "engine/resource_path.h"

#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

bool is_readable_folder(const std::string& path) {
  try {
    // Any Failure from file_info counts as the folder being absent.
    const std::optional<FileInfo> info = file_info(path, true);
    return info && info->is_folder();
  } catch (const Failure&) {
    return false;  // an unreadable folder is no resource folder
  }
}

}  // namespace

namespace detail {

std::string resource_dir_for(const std::string& executable) {
  const std::string folder = parent_folder(executable);
  // For "/usr/bin/ombrix", folder is "/usr/bin", so "/usr/share/ombrix" is tried. If that is
  // missing, "/usr/bin" is the result.
  if (base_name(folder) == "bin") {
    const std::string installed = join_path(join_path(parent_folder(folder), "share"), "ombrix");
    if (is_readable_folder(installed)) return installed;
  }
  return folder;
}

}  // namespace detail

std::string resource_dir() { return detail::resource_dir_for(program_file()); }

std::string resource_path(const std::string& name) { return join_path(resource_dir(), name); }

}  // namespace ombrix
