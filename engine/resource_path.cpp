#include "engine/resource_path.h"

#include <filesystem>
#include <system_error>

#include "base/failure.h"
#include "base/file_system.h"

namespace ombrix {

namespace fs = std::filesystem;

namespace detail {

std::string resource_dir_for(const std::string& executable) {
  const fs::path folder = fs::path(executable).parent_path();
  if (folder.filename() == "bin") {
    const fs::path installed = folder.parent_path() / "share" / "ombrix";
    std::error_code unreadable;  // an unreadable folder is no resource folder
    if (fs::is_directory(installed, unreadable)) return installed.string();
  }
  return folder.string();
}

}  // namespace detail

std::string resource_dir() {
  return detail::resource_dir_for(program_file());
}

std::string resource_path(const std::string& name) {
  return (fs::path(resource_dir()) / name).string();
}

}  // namespace ombrix
