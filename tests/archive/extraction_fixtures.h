#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Fixtures for the extraction tests: what a folder holds, and TAR archives of every member kind.
namespace ombrix::testing {

// Everything below `root`, not following links, by relative path: "folder", "link to TARGET",
// or "file: CONTENT".
std::map<std::string, std::string> tree_of(const std::string& root);

// `before` with the `added` entries (as tree_of gives them) and the folders on their way.
std::map<std::string, std::string> with_added(std::map<std::string, std::string> before,
                                              const std::map<std::string, std::string>& added);

enum class TarKind { file, folder, symlink, hardlink, char_device, fifo };

struct TarItem {
  std::string name{};
  TarKind kind = TarKind::file;
  std::string content{};  // a file's data
  std::string target{};   // a link's target
  unsigned perm = 0644;
  long long mtime = 1'000'000'000;
  unsigned owner = 4321;  // user and group
};

// Writes a pax TAR (gzip-compressed when `gzip`) holding `items` in order, with libarchive.
void write_tar_items(const std::string& path, const std::vector<TarItem>& items, bool gzip = false);

}  // namespace ombrix::testing
