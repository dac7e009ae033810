/*
 * Takes snapshots of a folder tree as a map from '/'-separated relative paths to a short text for
 * each entry, so a test can compare a whole folder before and after extraction. with_added
 * predicts the later snapshot from an earlier one.
 */
#include "tests/archive/extraction_fixtures.h"


#include <filesystem>

#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    // is_symlink is tested first, so a link to a folder is recorded as a link and not as a folder.
    if (it->is_symlink())
      tree[relative] = "link to " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[relative] = "folder";
    else
      tree[relative] = "file: " + read_file(it->path().string());
  }
  return tree;
}

std::map<std::string, std::string> with_added(std::map<std::string, std::string> before,
                                              const std::map<std::string, std::string>& added) {
  for (const auto& [path, entry] : added) {
    before[path] = entry;
    // emplace keeps any entry already at a parent path. For "D/a/b.txt" it adds "D/a" and "D" as
    // folders when they are absent.
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty();
         folder = folder.parent_path())
      before.emplace(folder.generic_string(), "folder");
  }
  return before;
}


}  // namespace ombrix::testing
