#include "archive/tar/tar_reader.h"

#include <algorithm>
#include <cstdint>

#include "archive/byte_size_text.h"
#include "archive/suffix_text.h"
#include "base/text.h"
#ifdef _WIN32
#include "base/win32.h"
#endif

namespace ombrix {
namespace {

// Starts the reader, the compression found from the content: gzip, bzip2, xz, Zstandard, else
// none. False when libarchive refuses the file.
bool start_decompressed(LibarchiveReader& reader) {
  archive* a = reader.get();
  if (reader.starts_as_gzip()) return reader.start_through_gzip();
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_zstd(a);
  return reader.start();
}

bool start_tar(LibarchiveReader& reader) {
  archive_read_support_format_tar(reader.get());
  return start_decompressed(reader);
}

// Whether the content, decompressed, holds nothing but zero bytes, as an empty TAR does (its end
// blocks and padding). A disk image or an ISO also begins with a zero block, and goes on.
bool all_zero_content(const std::string& path) {
  LibarchiveReader reader(path);
  archive* a = reader.get();
  archive_read_support_format_raw(a);
  archive_entry* entry = nullptr;
  if (!start_decompressed(reader) || archive_read_next_header(a, &entry) != ARCHIVE_OK)
    return false;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(a, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return true;
    if (status < ARCHIVE_WARN) return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (std::any_of(bytes, bytes + size, [](unsigned char b) { return b != 0; })) return false;
  }
}

struct ListedMember {
  std::string name;
  std::uint64_t size;
  bool folder;
};

}  // namespace

LibarchiveReader open_tar(const std::string& path) {
  LibarchiveReader reader(path);
  if (!start_tar(reader)) throw reader.failure();
  return reader;
}

bool next_tar_header(LibarchiveReader& reader, archive_entry*& entry) {
  const int status = archive_read_next_header(reader.get(), &entry);
  if (status == ARCHIVE_EOF) return false;
  if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw reader.failure();
  return true;
}

TarEvidence tar_evidence(const std::string& path) {
  LibarchiveReader reader(path);
  if (!start_tar(reader)) return TarEvidence::none;
  archive_entry* entry = nullptr;
  switch (archive_read_next_header(reader.get(), &entry)) {
    case ARCHIVE_OK:
    case ARCHIVE_WARN:
      return TarEvidence::header;
    case ARCHIVE_EOF:
      // A zero block alone is no evidence: the whole content must be what an empty TAR holds.
      return all_zero_content(path) ? TarEvidence::empty_archive : TarEvidence::none;
    default:
      return TarEvidence::none;
  }
}

namespace {

// libarchive decodes a plain header's bytes by the locale, which msvcrt's "C" locale makes
// Latin-1; a pax record's name it decodes as the UTF-8 it is, keeping on Windows only the wide
// form of a name the locale cannot hold. Stored bytes that are UTF-8 came from a plain header or
// are that UTF-8 already, so they win; a name with no decoded form is its stored bytes, repaired.
std::string decoded_name(archive_entry* entry) {
  const char* stored = archive_entry_pathname(entry);
  if (stored != nullptr && text::is_valid_utf8(stored)) return stored;
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
#ifdef _WIN32
  if (const wchar_t* wide = archive_entry_pathname_w(entry)) return narrowed(wide);
#endif
  return text::repaired_utf8(stored ? stored : "");
}

}  // namespace

std::string tar_member_name(archive_entry* entry) {
  std::string name = decoded_name(entry);
  if (archive_entry_filetype(entry) == AE_IFDIR) {
    while (name.ends_with('/')) name.pop_back();
  }
  return name;
}

std::vector<MemberRow> tar_rows(const std::string& path, JobControl& control) {
  LibarchiveReader reader = open_tar(path);
  control.set_total(reader.file_size(), true);
  std::vector<ListedMember> members;
  archive_entry* entry = nullptr;
  while (next_tar_header(reader, entry)) {
    control.check();
    control.set_done(reader.position());
    members.push_back({.name = tar_member_name(entry),
                       .size = static_cast<std::uint64_t>(archive_entry_size(entry)),
                       .folder = archive_entry_filetype(entry) == AE_IFDIR});
  }
  std::vector<MemberRow> rows;
  rows.reserve(members.size());
  for (ListedMember& member : members) {
    std::string type = member.folder ? "Folder" : suffix_text_or(member.name, "File");
    rows.push_back({.name = std::move(member.name),
                    .size = byte_size_text(member.size),
                    .packed = "",
                    .type = std::move(type),
                    .size_bytes = member.size});
  }
  return rows;
}

void test_tar(const std::string& path, JobControl& control) {
  LibarchiveReader reader = open_tar(path);
  control.set_total(reader.file_size(), true);
  archive_entry* entry = nullptr;
  while (next_tar_header(reader, entry)) {
    control.check();
    control.set_current(tar_member_name(entry));
    // Block by block: the holes of a sparse member are not read as zeros.
    if (archive_entry_filetype(entry) == AE_IFREG)
      reader.read_blocks([&](std::string_view, std::uint64_t) {
        control.check();
        control.set_done(reader.position());
      });
  }
}

}  // namespace ombrix
