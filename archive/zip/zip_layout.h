#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The parts of a ZIP file's layout that libzip does not expose: where the archive starts inside
// the file (a self-extractor carries a stub in front of it) and the local header of each entry.
namespace ombrix {

struct ZipLayout {
  std::uint64_t prefix = 0;         // bytes in front of the archive's own offset 0
  std::uint64_t central_start = 0;  // where the central directory really starts in the file
  std::uint64_t central_size = 0;
  // The end record and its comment reach exactly to the end of the file. Otherwise bytes follow
  // them: junk that a transfer appended, or the rest of a container (a TAR) holding the ZIP.
  bool ends_at_file_end = false;
};

// Recognises a ZIP archive by its content: an end-of-central-directory record in the last 64 KiB
// of the file (a comment and other bytes may follow it) that describes an empty archive or points to a central
// directory, on the same disk, whose first entry carries the central-directory signature.
// Nothing when the file is not a ZIP or cannot be read.
std::optional<ZipLayout> find_zip_layout(const std::string& path);

// What libzip keeps to itself about an entry.
struct CentralEntry {
  std::string stored_name;     // the name's bytes as stored, NULs included
  std::uint64_t local_header;  // the local header's place in the file
  std::uint64_t compressed_size;
};

// The central directory's entries in order, from the open file `fd`. Stops early at an entry
// that is not whole.
std::vector<CentralEntry> read_central_directory(int fd, const ZipLayout& layout);

// Whether the data of two entries overlap, or the data of one reaches into the central
// directory: the shape of archives built to make a few kilobytes extract to gigabytes, by
// pointing many entries at the same compressed data.
bool entries_overlap(int fd, const ZipLayout& layout, const std::vector<CentralEntry>& entries);

// Whether the entry's local header carries the local-header signature and the same stored name.
bool local_header_matches(int fd, const CentralEntry& entry);

}  // namespace ombrix
