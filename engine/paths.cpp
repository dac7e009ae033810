/*
 * Makes a path absolute and normalises it by text through std::filesystem.
 */
#include "engine/paths.h"

#include <filesystem>

namespace ombrix {

std::string absolute_form(const std::string& path) {
  std::string normal = std::filesystem::absolute(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace ombrix
