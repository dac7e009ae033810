#include "archive/safety/destination_folder.h"

#include <cerrno>
#include <deque>
#include <filesystem>

#include "archive/safety/destination_check.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {
namespace {

constexpr int max_links = 40;  // as the kernel allows before it reports a loop
constexpr std::size_t most_recent = 64;

const char* const unsafe_text = "Unsafe path found inside archive; extraction stopped.";

void push_front_components(std::deque<std::string>& pending, const std::string& path) {
  const MemberPath parts = member_path(path);
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

// Makes D and the folders above it that are missing (the user's own choice of place).
void create_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(filesystem_path(folder), error);
  if (error) throw system_failure(error.value(), folder);
}

}  // namespace

MemberPath member_path(std::string_view name) {
  MemberPath parts;
  for (std::size_t start = 0; start <= name.size();) {
    // On Windows "\\" separates as "/" does, as the destination check reads the name.
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

std::string joined(const MemberPath& path) {
  std::string text;
  for (const std::string& part : path) {
    if (!text.empty()) text += '/';
    text += part;
  }
  return text;
}

std::string OpenFolder::child(const std::string& name) const { return join_path(shown_as, name); }

void MadeFolder::remove_if_empty() const { parent->folder.remove_empty_child(name); }

DestinationFolder::DestinationFolder(const std::string& dest) : real_root_(resolve_real_path(dest)) {
  create_folders(dest);
  auto root = std::make_shared<OpenFolder>();
  root->folder = Folder::open(dest, dest);
  root->shown_as = dest;
  root_ = std::move(root);
}

std::shared_ptr<const OpenFolder> DestinationFolder::open_folder(const MemberPath& folder,
                                                                 std::vector<MadeFolder>* made) {
  if (folder.empty()) return root_;
  const std::string key = joined(folder);
  {
    std::lock_guard hold(lock_);
    if (auto found = recent_.find(key); found != recent_.end()) return found->second;
  }
  std::shared_ptr<const OpenFolder> opened = walk(folder, made);
  std::lock_guard hold(lock_);
  if (recent_.size() >= most_recent) recent_.clear();
  recent_.emplace(key, opened);
  return opened;
}

std::shared_ptr<const OpenFolder> DestinationFolder::walk(const MemberPath& folder,
                                                          std::vector<MadeFolder>* made) {
  std::vector<std::shared_ptr<const OpenFolder>> way{root_};  // D down to the current folder
  std::deque<std::string> pending(folder.begin(), folder.end());
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      // Never above D; at the file system's root ".." stays where it is, as the system's does.
      if (way.size() > 1)
        way.pop_back();
      else if (root_length(real_root_) < real_root_.size())
        throw Failure(unsafe_text);
      continue;
    }
    const OpenFolder& here = *way.back();
    auto next = std::make_shared<OpenFolder>();
    next->shown_as = here.child(part);
    switch (here.folder.open_child(part, next->folder, next->shown_as)) {
      case Folder::Child::folder:
        way.push_back(std::move(next));
        continue;
      case Folder::Child::missing:
        // False when another thread of the same extraction made it meanwhile.
        if (here.folder.make_child(part, next->shown_as) && made != nullptr)
          made->push_back({way.back(), part});
        pending.push_front(part);  // open what is there now, the same careful way
        continue;
      case Folder::Child::other:
        throw system_failure(ENOTDIR, next->shown_as);  // a file where a folder belongs
      case Folder::Child::link:
        break;
    }
    if (++links > max_links) throw Failure(unsafe_text);
    const std::string target = here.folder.link_target(part, next->shown_as);
    if (root_length(target) > 0) {
      // An absolute target may lead back into D by D's real path, and nowhere else.
      const std::string root = real_root_.ends_with('/') ? real_root_ : real_root_ + "/";
      if (target != real_root_ && !target.starts_with(root)) throw Failure(unsafe_text);
      way.resize(1);
      push_front_components(pending, target.substr(std::min(target.size(), root.size())));
    } else {
      push_front_components(pending, target);
    }
  }
  return way.back();
}

}  // namespace ombrix
