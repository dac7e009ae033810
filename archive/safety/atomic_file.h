#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "archive/safety/destination_folder.h"
#include "archive/safety/replaced_files.h"
#include "base/folder.h"

namespace ombrix {

// A file that appears under its name only when it is complete: written unnamed in its folder
// (O_TMPFILE) and linked in by commit(), so that a failed write, or a process killed half-way,
// leaves nothing behind and whatever stood under the name untouched. Where the file system
// cannot make unnamed files, a hidden temporary name in the same folder takes its place; it is
// removed on failure and at the program's end.
class AtomicFile {
 public:
  // The file `name` in the open folder `folder`. Throws Failure with the system's text.
  AtomicFile(std::shared_ptr<const OpenFolder> folder, std::string name);
  // The file at the path `destination`, its folder opened by path (a new archive the user
  // chose). Throws Failure with the system's text for `destination`.
  explicit AtomicFile(const std::string& destination);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return file_.fd.get(); }
  // The destination as the user knows it, for messages.
  const std::string& destination() const { return shown_as_; }

  // Writes all of `bytes`; throws Failure with the system's text for the destination.
  void write(const void* bytes, std::size_t size);

  // The permission bits the file gets when committed (default: 0666 less the umask).
  void set_mode(std::uint32_t mode) { mode_ = mode; }

  // Gives the file its name, replacing what stood there (a link there is replaced, not
  // followed); a file replaced is first shown to `replaced` when it is given.
  void commit(ReplacedFiles* replaced = nullptr);

 private:
  void create();

  std::shared_ptr<const OpenFolder> folder_;
  std::string name_;
  std::string shown_as_;
  NewFile file_;
  std::uint32_t mode_;
  bool committed_ = false;
};

// Removes every hidden temporary file that is still being written; called once as the program
// ends (unnamed files go with the process by themselves).
void remove_unfinished_files();

}  // namespace ombrix
