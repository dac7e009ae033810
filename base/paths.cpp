/*
 * Splits and joins paths as text by a given platform's rules. The splitting functions rest on
 * root_length, so a drive, share or leading slash is never cut apart or stripped. Only
 * absolute_form consults the current folder. The last two functions carry UTF-8 text to and from
 * std::filesystem.
 */
#include "base/paths.h"

namespace ombrix {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The end of the last component, trailing separators left out, but never inside the root.
std::size_t end_of_last_component(const std::string& path, Platform platform) {
  const std::size_t root = root_length(path, platform);
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1], platform)) --end;
  return end;
}

}  // namespace

std::size_t root_length(const std::string& path, Platform platform) {
  if (platform == Platform::posix) return path.starts_with('/') ? 1 : 0;
  // "C:\x" has a root of 3, while the drive-relative "C:x" has only 2.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':')
    return path.size() >= 3 && is_separator(path[2], platform) ? 3 : 2;
  if (path.size() >= 2 && is_separator(path[0], platform) && is_separator(path[1], platform)) {
    // \\server\share\ (or \\?\C:\): the server and the share belong to the root.
    std::size_t at = 2;
    // Each pass takes one component and the separator after it: "\\server\share\dir" gives 15,
    // ending just before "dir", while a bare "\\server" stops at its end.
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      while (at < path.size() && !is_separator(path[at], platform)) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return is_separator(path[0], platform) ? 1 : 0;
}

std::string absolute_form(const std::string& path) {
  std::string normal = utf8_path(std::filesystem::absolute(filesystem_path(path)).lexically_normal());
  // The trailing-separator loop below stops at the root, so "C:\" and "/" keep their separator.
  if (this_platform == Platform::windows)
    for (char& c : normal)
      if (c == '/') c = '\\';
  while (normal.size() > root_length(normal) && is_separator(normal.back())) normal.pop_back();
  return normal;
}

std::string join_path(const std::string& folder, const std::string& name, Platform platform) {
  if (name.empty()) return folder;
  // A folder that already ends in a separator, such as "C:\", takes the name without doubling it.
  if (!folder.empty() && is_separator(folder.back(), platform)) return folder + name;
  return folder + path_separator(platform) + name;
}

std::string parent_folder(const std::string& path, Platform platform) {
  const std::size_t root = root_length(path, platform);
  std::size_t end = end_of_last_component(path, platform);
  while (end > root && !is_separator(path[end - 1], platform)) --end;  // the last component
  // "/a/b" backs over "b" and then over "/" to give "/a"; "/a" reaches the root and gives "/"; a
  // bare "a" gives "."; "C:x" gives "C:".
  if (end <= root) return root > 0 ? path.substr(0, root) : ".";
  while (end > root && is_separator(path[end - 1], platform)) --end;  // its separators
  return path.substr(0, std::max(end, root));
}

std::string base_name(const std::string& path, Platform platform) {
  const std::size_t root = root_length(path, platform);
  const std::size_t end = end_of_last_component(path, platform);
  std::size_t start = end;
  while (start > root && !is_separator(path[start - 1], platform)) --start;
  return path.substr(start, end - start);
}

bool is_windows_device_name(std::string_view name) {
  // The system compares what stands before the first dot or colon, trailing blanks dropped.
  std::string_view stem = name.substr(0, name.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // Only ASCII letters need upper-casing, since every listed name is ASCII: "nul.txt" and "con
  // .log" both reduce to a device stem.
  std::string upper(stem);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return true;
  // Exactly one listed character must follow COM or LPT, so "COM10" and a bare "LPT" are not
  // devices.
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(upper).substr(3);
  // A digit from 1 to 9, or a superscript one, two or three.
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') ||
         number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::filesystem::path filesystem_path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace ombrix
