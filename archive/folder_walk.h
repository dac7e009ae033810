#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {

// `name` below the entry name `prefix`; an empty prefix (a root folder's own name) adds nothing.
std::string join_entry_name(const std::string& prefix, const std::string& name);

// `destination`, where a new archive is to go, given back unchanged. Throws Failure with the
// system's text when it is an existing folder: the archive could never be renamed over it.
const std::string& checked_destination(const std::string& destination);

// Leaves the archive being written out of its own sources: the destination named by its absolute
// path (compared as text), and the files that are the destination or its temporary file (compared
// by identity, so a path through a link cannot bring them in either).
class WalkExclusions {
 public:
  WalkExclusions(const std::string& destination, int temporary_fd);

  // `path` is absolute; `info` is what the file system says of it.
  bool excludes(const std::string& path, const FileInfo& info) const;

 private:
  std::string destination_;
  std::vector<FileIdentity> identities_;
};

// A file met by the walk: its path, its entry name and what the file system says of it
// (through links).
struct WalkedFile {
  const std::string& path;
  const std::string& name;
  const FileInfo& info;
};

// The walk of ZIP creation, top down from the folder `path`, whose entry name is `name`. At each
// folder it reports the folder (with whether its listing was empty), then each file in listing
// order, then walks each subfolder in listing order. Links to files count as files; links to
// folders count as subfolders but are neither walked nor reported; other items (pipes, sockets,
// devices) hold no content and are passed over. A subfolder that cannot be listed is passed over
// with everything below it. Throws Failure with the system's text when the folder itself cannot
// be listed (nothing of it could be stored), and for an item that cannot be examined (a dangling
// link).
struct ZipWalkVisitor {
  std::function<void(const std::string& path, const std::string& name, bool empty)> folder;
  std::function<void(const WalkedFile&)> file;
};
void walk_for_zip(const std::string& path, const std::string& name, const ZipWalkVisitor& visitor);

}  // namespace ombrix
