#pragma once

#include <string>
#include <unordered_set>

// Paths below the destination folder, shared by the extractors.
namespace ombrix {

// `relative` below `dest`, joined with one "/" (an empty `relative` names `dest` itself).
std::string path_below(const std::string& dest, const std::string& relative);

// The folder part of `path` ("." for a bare name).
std::string parent_folder(const std::string& path);

// Creates `folder` and every missing folder on the way, with the default permissions. Throws
// Failure with the system's text when one cannot be created.
void create_folders(const std::string& folder);

// create_folders that looks at each folder once: an extraction only ever adds folders.
class FolderMaker {
 public:
  void make(const std::string& folder);

 private:
  std::unordered_set<std::string> known_;
};

}  // namespace ombrix
