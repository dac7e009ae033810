#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "archive/safety/destination_folder.h"

namespace ombrix {

// What an extraction does with the files it replaces. A file whose content differs from what
// replaces it goes to the Trash first, so that work extracted over can be got back; an identical
// file is simply replaced. Counts what it did for the result text. Safe from several threads.
class ReplacedFiles {
 public:
  // `use_trash` false replaces outright, as the command line's --no-trash asks.
  explicit ReplacedFiles(bool use_trash) : use_trash_(use_trash) {}

  // Called just before the file `new_content` (an open descriptor, read from its start) takes
  // the place of `name` in `folder`. Does nothing when no regular file stands there (a link is
  // never followed). Throws Failure with the system's text when the old file cannot be read or
  // moved to the Trash.
  void before_replacing(const OpenFolder& folder, const std::string& name, int new_content);

  // The result text's line about replaced files, or "" when none was replaced.
  std::string summary() const;

 private:
  bool use_trash_;
  mutable std::mutex lock_;
  std::size_t replaced_ = 0;
  std::size_t trashed_ = 0;
  std::size_t lost_ = 0;  // differing, but their file system has no Trash
};

}  // namespace ombrix
