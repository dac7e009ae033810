/*
 * Decides, just before an extracted file takes an existing file's place, whether that old file
 * goes to the Trash, and keeps counts shared by several threads that summary turns into a result
 * line. before_replacing compares old and new content piece by piece, confirms the path still
 * reaches the file it examined, moves that file, then counts under the mutex.
 */
#include "archive/safety/replaced_files.h"

#include <algorithm>
#include <vector>

#include "base/failure.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "base/file_system.h"
#include "base/trash.h"

namespace ombrix {
namespace {

constexpr std::size_t piece_size = 256 * 1024;

// Sizes are compared first, then 256 KiB pieces at equal offsets, and a short read ends the loop:
// two 300 KiB files compare 262144 bytes, then 45056, and 45056 < piece_size returns true.
bool same_content(int old_content, int new_content, const std::string& shown_as) {
  if (file_info(old_content, shown_as).size != file_info(new_content, shown_as).size) return false;
  std::vector<char> old_piece(piece_size);
  std::vector<char> new_piece(piece_size);
  for (std::uint64_t offset = 0;; offset += piece_size) {
    const std::size_t got = read_at(old_content, old_piece.data(), piece_size, offset, shown_as);
    const std::size_t got_new = read_at(new_content, new_piece.data(), piece_size, offset, shown_as);
    if (got != got_new || !std::equal(old_piece.begin(), old_piece.begin() + got, new_piece.begin()))
      return false;
    if (got < piece_size) return true;
  }
}

std::string files_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

void ReplacedFiles::before_replacing(const OpenFolder& folder, const std::string& name,
                                     int new_content) {
  const std::string shown_as = folder.child(name);
  FileDescriptor old_file = folder.folder.open_child_file(name, shown_as);
  if (!old_file.valid()) return;
  bool trashed = false;
  bool lost = false;
  if (use_trash_ && !same_content(old_file.get(), new_content, shown_as)) {
    // The Trash takes a path, which the system resolves anew: it must still lead to the file
    // examined through the folder, not through a link swapped in on the way.
    const FileIdentity examined = file_info(old_file.get(), shown_as).identity;
    old_file.reset();
    const std::optional<FileInfo> at_path = file_info(shown_as, false);
    if (!at_path || at_path->identity != examined)
      throw Failure(shown_as + ": the file changed while it was being replaced.");
    trashed = move_to_trash(shown_as);
    // When move_to_trash returns false, the file is counted as lost and is replaced outright.
    lost = !trashed;
  }
  // Only the counting is locked; the comparison and the move to the Trash run outside the lock.
  std::lock_guard hold(lock_);
  ++replaced_;
  trashed_ += trashed ? 1 : 0;
  lost_ += lost ? 1 : 0;
}

std::string ReplacedFiles::summary() const {
  std::lock_guard hold(lock_);
  if (replaced_ == 0) return "";
  // With 3 replaced and 1 trashed this gives "Replaced 3 files that already existed; 1 with other
  // content is in the Trash."
  std::string text = "Replaced " + files_text(replaced_) + " that already existed";
  if (trashed_ > 0)
    text += "; " + std::to_string(trashed_) + " with other content " +
            (trashed_ == 1 ? "is" : "are") + " in the Trash";
  if (lost_ > 0)
    text += "; " + std::to_string(lost_) + " with other content could not go to the Trash " +
            "(there is none on that drive) and " + (lost_ == 1 ? "is" : "are") + " gone";
  return text + ".";
}

}  // namespace ombrix
