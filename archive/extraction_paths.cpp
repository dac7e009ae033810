#include "archive/extraction_paths.h"

#include <filesystem>
#include <system_error>

#include "engine/failure.h"

namespace ombrix {

std::string path_below(const std::string& dest, const std::string& relative) {
  if (relative.empty()) return dest;
  return dest.ends_with('/') ? dest + relative : dest + "/" + relative;
}

std::string parent_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void create_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw system_failure(error.value(), folder);
}

void FolderMaker::make(const std::string& folder) {
  if (known_.contains(folder)) return;
  create_folders(folder);
  known_.insert(folder);
}

}  // namespace ombrix
