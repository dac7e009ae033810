/*
 * Creates extraction folders, turning a file-system error into Failure with the system's text.
 */
#include "archive/extraction_paths.h"

#include <filesystem>
#include <system_error>

#include "engine/failure.h"

namespace ombrix {

void create_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw system_failure(error.value(), folder);
}

void FolderMaker::make(const std::string& folder) {
  if (known_.contains(folder)) return;
  // A folder is remembered only after it was created, so one that failed is tried again next time.
  create_folders(folder);
  known_.insert(folder);
}

}  // namespace ombrix
