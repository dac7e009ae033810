#include "archive/safety/destination_check.h"

#include <cerrno>
#include <deque>
#include <filesystem>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

constexpr int max_links = 40;                // as the kernel allows before it reports a loop
constexpr std::size_t longest_path = 4096;  // as POSIX systems allow; no real name is longer

const char* const unsafe_text = "Unsafe path found inside archive; extraction stopped.";

// Paths are resolved in one generic form: absolute, "/" between components (Windows' "\" is
// made "/"), the root first ("/", "C:/", "//server/share/").
std::string generic(std::string path) {
  if (this_platform == Platform::windows)
    for (char& c : path)
      if (c == '\\') c = '/';
  return path;
}

std::string absolute_generic(const std::string& path) {
  return generic(utf8_path(std::filesystem::absolute(filesystem_path(path))));
}

void push_components(std::deque<std::string>& pending, const std::string& path, bool at_front) {
  std::vector<std::string> parts;
  for (std::size_t start = root_length(path); start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  pending.insert(at_front ? pending.begin() : pending.end(), parts.begin(), parts.end());
}

std::string child_of(const std::string& resolved, const std::string& name) {
  return resolved.ends_with('/') ? resolved + name : resolved + "/" + name;
}

// Resolves `path` (relative, or absolute with its own root) starting from the already resolved
// folder `base` (absolute, no links).
std::string resolve_from(std::string base, const std::string& path) {
  if (const std::size_t root = root_length(path); root > 0) base = path.substr(0, root);
  std::deque<std::string> pending;
  push_components(pending, path, false);
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      base = parent_folder(base);
      continue;
    }
    std::string candidate = child_of(base, part);
    if (candidate.size() >= longest_path) throw system_failure(ENAMETOOLONG, candidate);
    const std::optional<FileInfo> info = file_info(candidate, false);
    // A part that does not exist yet is taken as written; ".." may still lead back to parts that
    // do, so every later part is looked up as well.
    if (!info || !info->is_link()) {
      base = std::move(candidate);
      continue;
    }
    if (++links > max_links) throw system_failure(ELOOP, candidate);
    const std::string target = generic(read_link(candidate));
    if (const std::size_t root = root_length(target); root > 0) base = target.substr(0, root);
    push_components(pending, target, true);
  }
  return base;
}

// The UTF-16 units a UTF-8 text takes: one per character, two for one beyond U+FFFF.
std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // not a continuation byte
    if (byte >= 0xF0) ++units;           // the lead byte of a four-byte sequence
  }
  return units;
}

// What Windows rules out before any lookup: a share ("\\server\share\x") or a device path
// ("\\?\", "\\.\"), which never lie below D and whose lookup would reach out to another machine;
// a device name (CON, nul.txt), which leads to the device wherever it stands; a component longer
// than the 255 UTF-16 units a name can have, which cannot be resolved (POSIX systems say so
// when it is looked up).
bool below_on_windows(const std::string& member) {
  if (member.starts_with("//")) return false;
  for (std::size_t start = 0; start <= member.size();) {
    std::size_t end = member.find('/', start);
    if (end == std::string::npos) end = member.size();
    const std::string_view part = std::string_view(member).substr(start, end - start);
    if (is_windows_device_name(part) || utf16_length(part) > 255) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string resolve_real_path(const std::string& path) {
  return resolve_from("", absolute_generic(path));
}

DestinationCheck::DestinationCheck(const std::string& destination)
    : real_(resolve_real_path(destination)),
      root_(real_.ends_with('/') ? real_ : real_ + "/"),
      destination_(absolute_generic(destination)) {}

std::string DestinationCheck::check(const std::string& name) {
  // D joined with N: a name with a root of its own replaces D, as joining paths does.
  const std::string member = generic(name);
  if (this_platform == Platform::windows && !below_on_windows(member)) throw Failure(unsafe_text);
  const std::string joined =
      root_length(member) > 0 ? absolute_generic(member) : child_of(destination_, member);
  const std::size_t slash = joined.rfind('/');
  const std::string folder = joined.substr(0, std::max(slash, root_length(joined)));
  const std::string last = joined.substr(slash + 1);
  std::string resolved;
  try {
    auto cached = resolved_folders_.find(folder);
    if (cached == resolved_folders_.end())
      cached = resolved_folders_.emplace(folder, resolve_from("", folder)).first;
    resolved = resolve_from(cached->second, last);
  } catch (const Failure&) {
    throw Failure(unsafe_text);  // what cannot be resolved cannot be shown to be inside D
  }
  if (resolved != real_ && !resolved.starts_with(root_)) throw Failure(unsafe_text);
  return resolved;
}

}  // namespace ombrix
