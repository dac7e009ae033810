#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Fixtures for the extraction tests: what a folder holds before and after.
namespace ombrix::testing {

// Everything below `root`, not following links, by relative path: "folder", "link to TARGET",
// or "file: CONTENT".
std::map<std::string, std::string> tree_of(const std::string& root);

// `before` with the `added` entries (as tree_of gives them) and the folders on their way.
std::map<std::string, std::string> with_added(std::map<std::string, std::string> before,
                                              const std::map<std::string, std::string>& added);

}  // namespace ombrix::testing
