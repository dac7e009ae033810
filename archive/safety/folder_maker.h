#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// Folders below the destination folder, made by the extractors.
namespace ombrix {

// Creates `folder` and every missing folder on the way, with the default permissions. Throws
// Failure with the system's text when one cannot be created.
void create_folders(const std::string& folder);

// create_folders that looks at each folder once: an extraction only ever adds folders.
class FolderMaker {
 public:
  // Gives the folders this call created, outermost first (none when `folder` was there).
  std::vector<std::string> make(const std::string& folder);

 private:
  std::unordered_set<std::string> known_;
};

}  // namespace ombrix
