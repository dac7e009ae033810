#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/folder.h"

namespace ombrix {

// A member's place below the destination D in the one cleaned form that is both checked and
// written: its components, none empty or "."; ".." stays where the format keeps it (TAR).
using MemberPath = std::vector<std::string>;

// A member name split at "/" (on Windows at "\\" too): leading separators dropped (an absolute
// name lands below D, as a data-only TAR extraction writes it), empty and "." components dropped.
MemberPath member_path(std::string_view name);

// The member path as text below D, for messages and the destination check ("a/b/c").
std::string joined(const MemberPath& path);

// An open folder at or below D, shared by everything written in it.
struct OpenFolder {
  Folder folder;
  std::string shown_as;  // its path as the user knows it: D joined with the components

  std::string child(const std::string& name) const;
};

// A folder an extraction made, to be taken away again if the member that made it never lands.
struct MadeFolder {
  std::shared_ptr<const OpenFolder> parent;
  std::string name;

  // Removes the folder if it is still empty; a folder in use stays.
  void remove_if_empty() const;
};

// The destination of an extraction, open for writing below it. Every folder is reached from D
// by open descriptors, one component at a time, and the system is never let follow a link: a
// link met on the way is resolved here and followed only while it stays below D, so a link
// swapped in while the extraction runs can make a member fail but never lead it out of D.
class DestinationFolder {
 public:
  // Makes D when it is missing, then opens it. Throws Failure with the system's text.
  explicit DestinationFolder(const std::string& dest);

  const std::string& path() const { return root_->shown_as; }

  // The folder `folder` below D, opened, the missing folders on the way made; those made are
  // appended to `made` when it is given, outermost first. Throws Failure "Unsafe path found
  // inside archive; extraction stopped." when the way leads out of D, and with the system's text
  // when a folder cannot be made or opened (a file stands where a folder belongs). Safe to call
  // from several threads.
  std::shared_ptr<const OpenFolder> open_folder(const MemberPath& folder,
                                                std::vector<MadeFolder>* made = nullptr);

 private:
  std::shared_ptr<const OpenFolder> walk(const MemberPath& folder, std::vector<MadeFolder>* made);

  std::shared_ptr<const OpenFolder> root_;
  std::string real_root_;  // D's real path, for absolute link targets
  // Folders opened lately, by their member path: members come folder by folder, so most need
  // no walk. Bounded, so a huge archive keeps few descriptors open.
  std::mutex lock_;
  std::unordered_map<std::string, std::shared_ptr<const OpenFolder>> recent_;
};

}  // namespace ombrix
