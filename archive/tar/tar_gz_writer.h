#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "archive/folder_walk.h"
#include "archive/safety/atomic_file.h"
#include "base/failure.h"
#include "base/job_control.h"

namespace ombrix {

class GzipWriter;

namespace detail {
struct ArchiveWriteFree {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
struct LinkResolverFree {
  void operator()(archive_entry_linkresolver* links) const {
    archive_entry_linkresolver_free(links);
  }
};
}  // namespace detail

// A new TAR.GZ archive: POSIX pax members in one gzip stream at level 6, written to a temporary
// file beside its destination and renamed into place by finish(), so a failure leaves whatever
// stood at the destination as it was. The gzip header carries the time of writing, the
// operating-system value 255 and, when Latin-1 can spell it, the destination's base name without
// a final ".gz". The archive ends with two zero blocks and is padded to a multiple of 10240 bytes.
class TarGzWriter {
 public:
  // Creates the temporary file. Throws Failure with the system's text for `destination` when it
  // cannot be created (a missing or read-only folder) or when a folder of that name exists.
  // Reports to `control` as it reads the sources (their total is not known beforehand) and stops
  // with "Cancelled" between pieces when it is cancelled.
  explicit TarGzWriter(const std::string& destination,
                       JobControl& control = JobControl::unwatched());
  ~TarGzWriter();
  TarGzWriter(const TarGzWriter&) = delete;
  TarGzWriter& operator=(const TarGzWriter&) = delete;

  // Adds the item at the absolute `path` as the member `name`, and a folder's contents after it,
  // sorted by name inside each folder, each subfolder followed at once by its own contents. Links
  // are stored as links; a file already stored under another of its hard links becomes a
  // hard-link member naming the first; owners are 0 with empty names. An empty `name` (a root
  // folder) puts the folder's contents at the top. The archive being written is left out. Throws
  // Failure with the system's text for an item that cannot be examined, read or listed.
  void add(const std::string& path, const std::string& name);

  // Ends the archive and the gzip stream and renames the archive into place.
  void finish();

 private:
  void write_member(const std::string& path, const std::string& name, const FileInfo& info);
  void write_content(const std::string& path, int fd, std::int64_t size);
  Failure writer_failure();
  // libarchive's output callbacks: the archive's bytes go through the gzip stream to the file.
  static la_ssize_t write_callback(archive*, void* self, const void* bytes, size_t size);
  static int close_callback(archive*, void* self);

  JobControl& control_;
  AtomicFile file_;
  WalkExclusions exclusions_;
  std::unique_ptr<GzipWriter> gzip_;
  std::exception_ptr output_failure_;  // raised inside libarchive's write callbacks
  std::unique_ptr<archive, detail::ArchiveWriteFree> writer_;
  std::unique_ptr<archive_entry_linkresolver, detail::LinkResolverFree> links_;
  std::vector<char> buffer_;
  bool finished_ = false;
};

// The gzip header's file name for an archive at `destination`: its base name without a final
// ".gz", in Latin-1, or empty when Latin-1 cannot spell it.
std::string gzip_header_name(const std::string& destination);

}  // namespace ombrix
