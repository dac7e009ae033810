#include "archive/safety/destination_check.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <filesystem>
#include <vector>

#include "base/failure.h"
#include "base/file_io.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

constexpr int max_links = 40;  // as the kernel allows before it reports a loop

const char* const unsafe_text = "Unsafe path found inside archive; extraction stopped.";

void push_components(std::deque<std::string>& pending, const std::string& path, bool at_front) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (at_front)
    pending.insert(pending.begin(), parts.begin(), parts.end());
  else
    pending.insert(pending.end(), parts.begin(), parts.end());
}

std::string child_of(const std::string& resolved, const std::string& name) {
  return resolved == "/" ? "/" + name : resolved + "/" + name;
}

// Resolves `path` starting from the already resolved folder `base` (absolute, no links).
std::string resolve_from(std::string base, const std::string& path) {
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
    if (candidate.size() >= PATH_MAX) throw system_failure(ENAMETOOLONG, candidate);
    const std::optional<FileInfo> info = file_info(candidate, false);
    // A part that does not exist yet is taken as written; ".." may still lead back to parts that
    // do, so every later part is looked up as well.
    if (!info || !info->is_link()) {
      base = std::move(candidate);
      continue;
    }
    if (++links > max_links) throw system_failure(ELOOP, candidate);
    const std::string target = read_link(candidate);
    if (!target.empty() && target[0] == '/') base.assign(1, '/');  // an absolute target
    push_components(pending, target, true);
  }
  return base;
}

}  // namespace

std::string resolve_real_path(const std::string& path) {
  return resolve_from("/", std::filesystem::absolute(path).string());
}

DestinationCheck::DestinationCheck(const std::string& destination)
    : real_(resolve_real_path(destination)),
      root_(real_.back() == '/' ? real_ : real_ + "/"),
      destination_(std::filesystem::absolute(destination).string()) {}

std::string DestinationCheck::check(const std::string& name) {
  // D joined with N: an absolute name replaces D, as joining paths does.
  const std::string joined =
      !name.empty() && name[0] == '/' ? name : destination_ + "/" + name;
  std::size_t slash = joined.rfind('/');
  const std::string folder = joined.substr(0, slash);
  const std::string last = joined.substr(slash + 1);
  std::string resolved;
  try {
    auto cached = resolved_folders_.find(folder);
    if (cached == resolved_folders_.end())
      cached = resolved_folders_.emplace(folder, resolve_from("/", folder)).first;
    resolved = resolve_from(cached->second, last);
  } catch (const Failure&) {
    throw Failure(unsafe_text);  // what cannot be resolved cannot be shown to be inside D
  }
  if (resolved != real_ && resolved.compare(0, root_.size(), root_) != 0) throw Failure(unsafe_text);
  return resolved;
}

}  // namespace ombrix
