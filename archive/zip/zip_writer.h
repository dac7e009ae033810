#pragma once

#include <zip.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/folder_walk.h"
#include "archive/safety/atomic_file.h"
#include "base/failure.h"
#include "base/job_control.h"

namespace ombrix {

class DeflatedFiles;

namespace detail {
struct ZipOutput;
struct EntrySource;
struct ZipWriteDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
}  // namespace detail

// A new ZIP archive, written to a temporary file beside its destination and renamed into place
// by finish(), so a failure leaves whatever stood at the destination as it was. Every entry uses
// Deflate at level 6; names are stored in ASCII when they are plain ASCII, else in UTF-8 with
// general-purpose bit 11 set; ZIP64 extensions are written where sizes or offsets need them.
// The files are compressed on every core, several at once and large ones in blocks, while
// libzip writes the entries in their order.
class ZipWriter {
 public:
  // Creates the temporary file. Throws Failure with the system's text for `destination` when it
  // cannot be created (a missing or read-only folder) or when a folder of that name exists.
  // finish() reports to `control` and stops with "Cancelled" between pieces when it is cancelled.
  explicit ZipWriter(const std::string& destination, JobControl& control = JobControl::unwatched());
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // What a walk over the sources must leave out: the archive being written.
  const WalkExclusions& exclusions() const { return exclusions_; }

  // Adds an entry `name` for the regular file at `path` (`info` is stat's view of it, through
  // links), dated by its modification time as the format can hold it and carrying its Unix mode.
  // The content is read only when finish() writes the archive, `info.size` bytes of it. A name
  // met before replaces the earlier entry: the archive cannot hold one name twice.
  void add_file(const std::string& path, const std::string& name, const FileInfo& info);

  // Adds a folder entry `name` (ending in "/"): no content, dated now, with the MS-DOS directory
  // flag and the Unix mode rwxrwxr-x as its attributes.
  void add_folder_entry(const std::string& name);

  // Writes every entry, reading each file piece by piece, and renames the archive into place.
  // Throws Failure with the system's text for a file that cannot be read or became shorter
  // (naming that file) or for the destination, and with the ZIP writer's text for anything else.
  void finish();

 private:
  Failure close_failure() const;

  // A file entry's source, by entry index (none for folder entries), and the file it reads.
  struct FileEntry {
    detail::EntrySource* source = nullptr;  // libzip owns it
    std::string path;
  };

  JobControl& control_;
  AtomicFile file_;
  WalkExclusions exclusions_;
  std::unique_ptr<detail::ZipOutput> output_;
  std::optional<Failure> read_failure_;  // the source file that could not be read, named
  std::vector<FileEntry> files_;
  std::unique_ptr<DeflatedFiles> content_;  // the entries' data, compressed as libzip writes
  // Last, so that the archive, whose sources use the members above, goes first.
  std::unique_ptr<zip_t, detail::ZipWriteDiscard> archive_;
};

// `modified` as a ZIP date can hold it (local time, years 1980 to 2107): earlier times become
// the first moment of 1980, later ones the last storable moment of 2107.
std::time_t zip_storable_time(std::time_t modified);

}  // namespace ombrix
