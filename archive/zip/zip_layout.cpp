/*
 * Finds where a ZIP archive sits inside a file and reads the central-directory facts libzip hides,
 * by reading raw bytes at fixed offsets, every multi-byte field little-endian. find_zip_layout
 * takes the end record nearest the file's end and prefers the ZIP64 record just in front of it. It
 * then checks that the directory described is on one disk, lies before the end record and starts
 * with a central header. The stub's length is the gap between where the directory really is and
 * the offset stored for it. read_central_directory walks that directory, turning stored offsets
 * into file positions, and entries_overlap and local_header_matches read the local headers at
 * those positions.
 */
#include "archive/zip/zip_layout.h"

#include <algorithm>
#include <string_view>

#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "base/file_system.h"
#include "base/system_calls.h"

namespace ombrix {
namespace {

// Four-byte signatures that each record is recognised by, compared with the raw bytes.
constexpr std::string_view end_signature = "PK\5\6";
constexpr std::string_view zip64_end_signature = "PK\6\6";
constexpr std::string_view zip64_locator_signature = "PK\6\7";
constexpr std::string_view central_signature = "PK\1\2";
constexpr std::string_view local_signature = "PK\3\4";
// Sizes of each record's fixed part, without its name, extra or comment fields.
constexpr std::size_t end_size = 22;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t local_header_size = 30;
// The longest comment a 16-bit length allows, which bounds how far before the file's end the end
// record can start.
constexpr std::size_t max_comment = 0xFFFF;
constexpr std::uint16_t zip64_extra_id = 0x0001;

// Assembles width bytes starting at at, the last byte most significant: bytes 0x34 0x12 give
// 0x1234. The caller keeps at + width within bytes.
std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// What the kind test needs from the end records.
struct EndRecord {
  std::uint64_t location = 0;  // where the (ZIP64) end record really starts in the file
  std::uint64_t disk = 0;
  std::uint64_t central_disk = 0;
  std::uint64_t entries = 0;
  std::uint64_t central_size = 0;
  std::uint64_t central_offset = 0;  // as stored: relative to the archive's own start
  std::uint64_t comment_end = 0;     // where the record's comment ends in the file
};

// The last complete end record in the file's tail.
std::optional<EndRecord> find_end_record(int fd, std::uint64_t file_size) {
  if (file_size < end_size) return std::nullopt;
  // Only the 22-byte record plus the longest comment can hold the record, so just that much of the
  // tail is read; a smaller file is read whole.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, end_size + max_comment);
  const std::uint64_t tail_start = file_size - tail_size;
  const std::optional<std::string> tail = read_exact_at(fd, tail_start, tail_size);
  if (!tail) return std::nullopt;
  const std::string_view bytes = *tail;
  // Scans backwards from the last place a whole record fits, so the match nearest the file's end
  // wins: with a 100-byte tail, position 78 is tried first.
  for (std::size_t at = bytes.size() - end_size + 1; at-- > 0;) {
    if (bytes.substr(at, 4) != end_signature) continue;
    // Fields sit at fixed offsets in the record; comment_end adds the record's 22 bytes and its
    // stated comment length to the record's position.
    return EndRecord{.location = tail_start + at,
                     .disk = little_endian(bytes, at + 4, 2),
                     .central_disk = little_endian(bytes, at + 6, 2),
                     .entries = little_endian(bytes, at + 10, 2),
                     .central_size = little_endian(bytes, at + 12, 4),
                     .central_offset = little_endian(bytes, at + 16, 4),
                     .comment_end = tail_start + at + end_size + little_endian(bytes, at + 20, 2)};
  }
  return std::nullopt;
}

// Archives beyond 65,535 entries or 4 GiB keep the true values in a ZIP64 end record, which
// lies just in front of its locator, which lies just in front of the classic record.
std::optional<EndRecord> zip64_end_record(int fd, const EndRecord& classic) {
  // Both the locator and the ZIP64 record must fit in front of the classic record.
  if (classic.location < zip64_locator_size + zip64_end_size) return std::nullopt;
  // The locator is taken to sit exactly 20 bytes before the classic record, and the ZIP64 record
  // exactly 56 bytes before the locator.
  const std::uint64_t locator_at = classic.location - zip64_locator_size;
  const std::optional<std::string> locator = read_exact_at(fd, locator_at, zip64_locator_size);
  if (!locator || locator->substr(0, 4) != zip64_locator_signature) return std::nullopt;
  const std::uint64_t record_at = locator_at - zip64_end_size;
  const std::optional<std::string> record = read_exact_at(fd, record_at, zip64_end_size);
  if (!record || record->substr(0, 4) != zip64_end_signature) return std::nullopt;
  // The 64-bit fields replace the classic ones; the comment belongs to the classic record, so its
  // end is kept.
  return EndRecord{.location = record_at,
                   .disk = little_endian(*record, 16, 4),
                   .central_disk = little_endian(*record, 20, 4),
                   .entries = little_endian(*record, 32, 8),
                   .central_size = little_endian(*record, 40, 8),
                   .central_offset = little_endian(*record, 48, 8),
                   .comment_end = classic.comment_end};
}

// An entry's sizes and local header offset from its central-directory header, each taken from
// the ZIP64 extra field when its classic field is saturated.
struct EntryValues {
  std::uint64_t uncompressed;
  std::uint64_t compressed;
  std::uint64_t local_header;
};

// Starts from the classic fields and walks the extra data as id, size and payload blocks until it
// reaches the ZIP64 block.
EntryValues entry_values(std::string_view header, std::string_view extra) {
  constexpr std::uint64_t saturated = 0xFFFFFFFF;
  EntryValues values{.uncompressed = little_endian(header, 24, 4),
                     .compressed = little_endian(header, 20, 4),
                     .local_header = little_endian(header, 42, 4)};
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const auto id = little_endian(extra, at, 2);
    const auto size = static_cast<std::size_t>(little_endian(extra, at + 2, 2));
    if (id != zip64_extra_id) {
      // A block whose stated size runs past the extra data ends the walk, because at then fails
      // the loop test.
      at += 4 + size;
      continue;
    }
    // The ZIP64 field holds only the values whose classic fields are saturated, in this order.
    const std::size_t field_end = std::min(at + 4 + size, extra.size());
    std::size_t field = at + 4;
    // With only the compressed size and the offset saturated, the block's first 8 bytes give the
    // compressed size and the next 8 the offset.
    for (std::uint64_t* value : {&values.uncompressed, &values.compressed, &values.local_header}) {
      if (*value != saturated) continue;
      // A value whose 8 bytes are missing stays saturated, and so do the values after it.
      if (field + 8 > field_end) break;
      *value = little_endian(extra, field, 8);
      field += 8;
    }
    // Only the first ZIP64 block is used.
    break;
  }
  return values;
}

}  // namespace

std::optional<ZipLayout> find_zip_layout(const std::string& path) {
  const FileDescriptor file(sys::open_read_only(path));
  // A path that cannot be opened, or one that is not a regular file, counts as not a ZIP.
  if (!file.valid()) return std::nullopt;
  const int fd = file.get();
  const FileInfo info = file_info(fd, path);
  if (!info.is_regular()) return std::nullopt;

  const std::uint64_t file_size = info.size;
  const std::optional<EndRecord> classic = find_end_record(fd, file_size);
  if (!classic) return std::nullopt;
  // Falls back to the classic record when no valid locator and ZIP64 record sit in front of it.
  const EndRecord end = zip64_end_record(fd, *classic).value_or(*classic);
  const bool ends_at_file_end = end.comment_end == file_size;
  // An empty archive has no directory to check: the archive is taken to start at the end record,
  // with a zero-length directory there.
  if (end.entries == 0 && end.central_size == 0 && end.central_offset == 0) {
    return ZipLayout{.prefix = end.location,
                     .central_start = end.location,
                     .central_size = 0,
                     .ends_at_file_end = ends_at_file_end};
  }
  // A directory on another disk than the end record means a split archive, which is not treated as
  // a ZIP.
  if (end.disk != end.central_disk) return std::nullopt;
  // The directory must hold at least one header and fit before the end record, so central_start
  // cannot wrap.
  if (end.central_size < central_header_size || end.central_size > end.location) {
    return std::nullopt;
  }
  // The directory is taken to end where the end record starts; this real position, not the stored
  // offset, is used.
  const std::uint64_t central_start = end.location - end.central_size;
  const std::optional<std::string> first = read_exact_at(fd, central_start, central_header_size);
  if (!first || first->substr(0, 4) != central_signature) return std::nullopt;
  // A stored offset beyond the directory's real place means no stub: the reader then judges
  // the offsets itself.
  const std::uint64_t prefix =
      central_start >= end.central_offset ? central_start - end.central_offset : 0;
  // For example, a directory really at 1,100 with a stored offset of 1,000 gives prefix 100, which
  // read_central_directory adds to each local-header offset.
  return ZipLayout{.prefix = prefix,
                   .central_start = central_start,
                   .central_size = end.central_size,
                   .ends_at_file_end = ends_at_file_end};
}

std::vector<CentralEntry> read_central_directory(int fd, const ZipLayout& layout) {
  std::vector<CentralEntry> entries;
  const std::optional<std::string> directory =
      read_exact_at(fd, layout.central_start, static_cast<std::size_t>(layout.central_size));
  // A directory that cannot be read whole yields no entries.
  if (!directory) return entries;
  const std::string_view bytes = *directory;
  for (std::size_t at = 0; at + central_header_size <= bytes.size();) {
    const std::string_view header = bytes.substr(at, central_header_size);
    // A header without the central signature ends the list, as does a name plus extra field
    // running past the directory.
    if (header.substr(0, 4) != central_signature) break;
    const auto name_size = static_cast<std::size_t>(little_endian(header, 28, 2));
    const auto extra_size = static_cast<std::size_t>(little_endian(header, 30, 2));
    const auto comment_size = static_cast<std::size_t>(little_endian(header, 32, 2));
    const std::size_t name_at = at + central_header_size;
    if (name_at + name_size + extra_size > bytes.size()) break;
    const std::string_view extra = bytes.substr(name_at + name_size, extra_size);
    const EntryValues values = entry_values(header, extra);
    // Stored local-header offsets count from the archive's start, so the prefix turns them into
    // file positions.
    entries.push_back({.stored_name = std::string(bytes.substr(name_at, name_size)),
                       .local_header = layout.prefix + values.local_header,
                       .compressed_size = values.compressed});
    at = name_at + name_size + extra_size + comment_size;
  }
  return entries;
}

bool entries_overlap(int fd, const ZipLayout& layout, const std::vector<CentralEntry>& entries) {
  struct Range {
    std::uint64_t start;
    std::uint64_t end;
  };
  std::vector<Range> ranges;
  ranges.reserve(entries.size());
  for (const CentralEntry& entry : entries) {
    const std::optional<std::string> local =
        read_exact_at(fd, entry.local_header, local_header_size);
    // A header that cannot be read is damage, which the reader reports on its own.
    if (!local || local->substr(0, 4) != local_signature) continue;
    // The data starts after 30 header bytes plus the name and extra lengths from the local header,
    // not the central one: a header at 0 with an 8-byte name, no extra field and 100 compressed
    // bytes spans 0 to 138.
    const std::uint64_t data_start = entry.local_header + local_header_size +
                                     little_endian(*local, 26, 2) + little_endian(*local, 28, 2);
    ranges.push_back({entry.local_header, data_start + entry.compressed_size});
  }
  // Once sorted by start, each range must end by the next one's start, and the last by the
  // directory's start. Adjacent ranges are allowed, and two entries sharing one local header
  // always overlap, since every range spans at least 30 bytes.
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::uint64_t limit = i + 1 < ranges.size() ? ranges[i + 1].start : layout.central_start;
    if (ranges[i].end > limit) return true;
  }
  return false;
}

bool local_header_matches(int fd, const CentralEntry& entry) {
  const std::optional<std::string> local = read_exact_at(fd, entry.local_header, local_header_size);
  if (!local || local->substr(0, 4) != local_signature) return false;
  // The name length at offset 26 is compared first, so the name read afterwards has the stored
  // name's size; the extra field is never compared.
  if (little_endian(*local, 26, 2) != entry.stored_name.size()) return false;
  return read_exact_at(fd, entry.local_header + local_header_size, entry.stored_name.size()) ==
         entry.stored_name;
}

}  // namespace ombrix
