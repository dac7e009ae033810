#pragma once

#include <zip.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/member_row.h"
#include "archive/zip/zip_layout.h"
#include "base/file_descriptor.h"
#include "archive/zip/zip_error.h"
#include "base/job_control.h"
#include "base/password.h"

namespace ombrix {

namespace detail {
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
}  // namespace detail

// An open ZIP archive, read only: discarded (never rewritten) when the owner goes.
using ZipArchive = std::unique_ptr<zip_t, detail::ZipDiscard>;

// An open entry of a ZIP archive, closed when the owner goes.
using ZipFile = std::unique_ptr<zip_file_t, detail::ZipFileClose>;

// The entry's sizes, method and encryption as the reader gives them. Throws zip_failure.
zip_stat_t zip_entry_stat(zip_t* archive, zip_uint64_t index);

// An open ZIP archive with every entry's name as the member table shows it, by entry index.
// A name is decoded as UTF-8 when general-purpose bit 11 is set, else as code page 437 (a
// Unicode Path field whose CRC matches the stored name wins), cut at its first NUL, with every
// backslash turned into "/".
// Beside it, what libzip keeps to itself: the file, its layout and the central directory as
// stored.
struct OpenZip {
  ZipArchive archive;
  std::vector<std::string> names;
  FileDescriptor file;
  ZipLayout layout;
  std::vector<CentralEntry> central;
};

// Opens the ZIP archive at `path`, past a self-extractor's stub, and reads its central
// directory. Throws Failure with the ZIP reader's text when it cannot be opened.
OpenZip open_zip(const std::string& path);

// One row per entry, in central-directory order.
std::vector<MemberRow> zip_rows(const std::string& path);

// Whether an entry among `names` (all entries when absent) has the encryption bit (bit 0 of the
// general-purpose flag) set. Reads the central directory only.
bool zip_has_encrypted_entry(const std::string& path,
                             const std::optional<std::vector<std::string>>& names);

// Whether the entry is Deflate without encryption, its sizes and CRC-32 known: data inflated by
// Ombrix itself, faster than through libzip.
bool is_plain_deflate(const zip_stat_t& stat);

// The reader's failure for an entry whose encryption it cannot undo (strong encryption, methods
// it does not know), or nothing. Asked before libzip opens the entry: libzip 1.7.3 leaks the
// archive's source, with its open file, for every such entry it fails to open.
std::optional<Failure> undecryptable(const zip_stat_t& stat);

// Reads every entry to its end in central-directory order, checking its CRC-32, offering
// `password` to encrypted entries. Throws Failure "Damaged file found: " and the name for a CRC
// mismatch, a damaged local header or (in a plain Deflate entry) a size other than the one
// declared, and with the reader's own text for every other failure (of the password kinds when
// the password is missing or wrong).
void test_zip(const std::string& path, const Password& password, JobControl& control);

}  // namespace ombrix
