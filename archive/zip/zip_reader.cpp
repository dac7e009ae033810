#include "archive/zip/zip_reader.h"

#include <algorithm>
#include <unordered_set>

#include "base/file_descriptor.h"
#include "archive/byte_size_text.h"
#include "archive/compression/stream_inflater.h"
#include "archive/suffix_text.h"
#include "archive/zip/zip_aes_reader.h"
#include "archive/zip/zip_layout.h"
#include "base/failure.h"
#include "base/text.h"

namespace ombrix {
namespace {

constexpr std::size_t read_size = 1048576;

const char* entry_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
  const char* name = zip_get_name(archive, index, flags);
  if (name == nullptr) throw zip_failure(zip_get_error(archive));
  return name;
}

// libzip turns every NUL of a stored name into a blank, so the cut is made here from the
// stored bytes: code page 437 gives one character per byte, UTF-8 keeps the bytes.
std::string listed_name(zip_t* archive, zip_uint64_t index, const std::string& stored) {
  std::string name = entry_name(archive, index, ZIP_FL_ENC_STRICT);
  if (const std::size_t nul = stored.find('\0'); nul != std::string::npos) {
    const std::string raw = entry_name(archive, index, ZIP_FL_ENC_RAW);
    std::string stored_as_read = stored;
    std::replace(stored_as_read.begin(), stored_as_read.end(), '\0', ' ');
    // A valid Unicode Path field replaced the stored name: it has no NUL to cut at.
    if (raw == stored_as_read) {
      name = name == raw ? name.substr(0, nul) : text::first_code_points(name, nul);
    }
  }
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

OpenZip open_zip(const std::string& path) {
  const ZipLayout layout = find_zip_layout(path).value_or(ZipLayout{});
  ZipError error;
  // The source starts where the archive's own offsets count from, past any stub. A file that is
  // no ZIP is handed to the reader too, so its failure carries the reader's text.
  zip_source_t* source = zip_source_file_create(path.c_str(), layout.prefix, -1, error.get());
  if (source == nullptr) throw error.failure();
  ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, error.get()));
  if (!archive) {
    zip_source_free(source);
    throw error.failure();
  }

  FileDescriptor file = open_for_reading(path);
  std::vector<CentralEntry> central = read_central_directory(file.get(), layout);
  const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(archive.get(), 0));
  // libzip has read the same directory, so both agree unless the file changed meanwhile.
  if (central.size() != count) throw ZipError(ZIP_ER_INCONS).failure();
  std::vector<std::string> names;
  names.reserve(count);
  for (zip_uint64_t index = 0; index < count; ++index) {
    names.push_back(listed_name(archive.get(), index, central[index].stored_name));
  }
  return {.archive = std::move(archive),
          .names = std::move(names),
          .file = std::move(file),
          .layout = layout,
          .central = std::move(central)};
}

namespace {

// Reads the entry to its end in pieces, which makes the reader compare its CRC-32. Throws
// Failure "Damaged file found: " and the name for a CRC mismatch, and with the reader's own
// text, of the kind its code tells, for every other failure.
void read_entry_to_end(zip_t* archive, zip_uint64_t index, const std::string& name,
                       const Password& password, JobControl& control) {
  const ZipFile file(
      zip_fopen_index_encrypted(archive, index, 0, password ? password->c_str() : nullptr));
  if (!file) throw zip_failure(zip_get_error(archive));
  std::vector<char> piece(read_size);
  zip_int64_t got;
  while ((got = zip_fread(file.get(), piece.data(), piece.size())) > 0) {
    control.check();
    control.advance(static_cast<std::uint64_t>(got));
  }
  if (got < 0) {
    zip_error_t* error = zip_file_get_error(file.get());
    if (zip_error_code_zip(error) == ZIP_ER_CRC) throw Failure("Damaged file found: " + name);
    throw zip_failure(error);
  }
}

// Reads a plain Deflate entry to its end as read_entry_to_end does, inflating it itself; data
// whose size differs from the one declared is damaged too.
void inflate_entry_to_end(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                          const std::string& name, StreamInflater& inflater,
                          JobControl& control) {
  const ZipFile file(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
  if (!file) throw zip_failure(zip_get_error(archive));
  const InflateResult result =
      inflater.inflate(file.get(), stat.size, stat.crc, [&](std::string_view piece) {
        control.check();
        control.advance(piece.size());
      });
  switch (result.outcome) {
    case InflateOutcome::complete:
      return;
    case InflateOutcome::unreadable:
      throw zip_failure(zip_file_get_error(file.get()));
    case InflateOutcome::damaged:
      throw zip_failure(ZIP_ER_ZLIB, result.zlib_code);
    case InflateOutcome::crc_mismatch:
    case InflateOutcome::shorter:
    case InflateOutcome::longer:
      throw Failure("Damaged file found: " + name);
  }
}

}  // namespace

zip_stat_t zip_entry_stat(zip_t* archive, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, ZIP_FL_ENC_STRICT, &stat) != 0)
    throw zip_failure(zip_get_error(archive));
  return stat;
}

std::vector<MemberRow> zip_rows(const std::string& path) {
  OpenZip zip = open_zip(path);
  std::vector<MemberRow> rows;
  rows.reserve(zip.names.size());
  for (zip_uint64_t index = 0; index < zip.names.size(); ++index) {
    const zip_stat_t stat = zip_entry_stat(zip.archive.get(), index);
    std::string& name = zip.names[index];
    std::string type = name.ends_with('/') ? "Folder" : suffix_text_or(name, "File");
    rows.push_back({.name = std::move(name),
                    .size = byte_size_text(stat.size),
                    .packed = byte_size_text(stat.comp_size),
                    .type = std::move(type),
                    .size_bytes = stat.size,
                    .packed_bytes = stat.comp_size});
  }
  return rows;
}

bool zip_has_encrypted_entry(const std::string& path,
                             const std::optional<std::vector<std::string>>& names) {
  const OpenZip zip = open_zip(path);
  std::unordered_set<std::string> wanted;
  if (names) wanted.insert(names->begin(), names->end());
  for (zip_uint64_t index = 0; index < zip.names.size(); ++index) {
    if (names && !wanted.contains(zip.names[index])) continue;
    // libzip derives the method from bit 0 of the general-purpose flag: none exactly when clear.
    if (zip_entry_stat(zip.archive.get(), index).encryption_method != ZIP_EM_NONE) return true;
  }
  return false;
}

bool is_plain_deflate(const zip_stat_t& stat) {
  constexpr zip_uint64_t known = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                 ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  return (stat.valid & known) == known && stat.comp_method == ZIP_CM_DEFLATE &&
         stat.encryption_method == ZIP_EM_NONE;
}

std::optional<Failure> undecryptable(const zip_stat_t& stat) {
  switch (stat.encryption_method) {
    case ZIP_EM_NONE:
    case ZIP_EM_TRAD_PKWARE:
    case ZIP_EM_AES_128:
    case ZIP_EM_AES_192:
    case ZIP_EM_AES_256:
      return std::nullopt;
    default:
      return ZipError(ZIP_ER_ENCRNOTSUPP).failure();
  }
}

void test_zip(const std::string& path, const Password& password, JobControl& control) {
  const OpenZip opened = open_zip(path);
  zip_t* archive = opened.archive.get();
  std::uint64_t total = 0;
  for (zip_uint64_t index = 0; index < opened.names.size(); ++index)
    total += zip_entry_stat(archive, index).size;
  control.set_total(total, true);
  std::optional<ZipAesReader> aes;
  std::optional<StreamInflater> inflater;
  for (zip_uint64_t index = 0; index < opened.names.size(); ++index) {
    const std::string& name = opened.names[index];
    control.set_current(name);
    // libzip reads past the local header without checking its signature or name.
    if (!local_header_matches(opened.file.get(), opened.central[index])) {
      throw Failure("Damaged file found: " + name);
    }
    const zip_stat_t stat = zip_entry_stat(archive, index);
    if (std::optional<Failure> refused = undecryptable(stat)) throw *refused;
    if (is_aes_encrypted(stat.encryption_method)) {
      if (!aes) aes.emplace(path, password);
      aes->read(index, stat.size, [&](std::string_view piece) {
        control.check();
        control.advance(piece.size());
      });
    } else if (is_plain_deflate(stat)) {
      if (!inflater) inflater.emplace();
      inflate_entry_to_end(archive, index, stat, name, *inflater, control);
    } else {
      read_entry_to_end(archive, index, name, password, control);
    }
  }
}

}  // namespace ombrix
