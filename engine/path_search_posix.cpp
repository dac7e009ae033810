#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/path_search.h"

namespace ombrix {
namespace {

// The search path as the shell sees it; without PATH, the system's default one.
std::string search_path_value() {
  if (const char* path = std::getenv("PATH")) return path;
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);  // counts the terminating NUL
  if (size == 0) return "";
  std::string fallback(size, '\0');
  confstr(_CS_PATH, fallback.data(), size);
  fallback.resize(size - 1);
  return fallback;
}

bool is_executable_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_on_search_path(const std::string& name) {
  const std::string path = search_path_value();
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
    // An empty entry stands for the current folder.
    const std::string candidate =
        folder.empty() ? "./" + name : folder + (folder.back() == '/' ? "" : "/") + name;
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

}  // namespace ombrix
