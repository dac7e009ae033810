/*
 * Reads WinZip-AES entries through libarchive instead of libzip. The constructor maps each
 * central-directory index to the rank of its local header among the distinct local-header offsets.
 * read() moves one libarchive reader forward to that rank and hands the entry's data to the sink.
 * A size that differs from the one expected, or running out of headers, is reported as an
 * inconsistent archive.
 */
#include "archive/zip/zip_aes_reader.h"

#include <archive_entry.h>

#include <algorithm>

#include "base/file_descriptor.h"
#include "archive/zip/zip_error.h"
#include "archive/zip/zip_layout.h"
#include "base/failure.h"

namespace ombrix {
namespace {

Failure inconsistent_archive() { return ZipError(ZIP_ER_INCONS).failure(); }

// libarchive's words for a missing and a wrong passphrase, given the kind the window answers.
Failure with_password_kind(const Failure& failure, bool had_password) {
  const std::string text = failure.what();
  // The kind is found only by matching libarchive's message text, so any other wording stays a
  // plain failure.
  if (text.find("Incorrect passphrase") != std::string::npos ||
      text.find("Passphrase required") != std::string::npos)
    return Failure(text, had_password ? Failure::Kind::wrong_password
                                      : Failure::Kind::password_needed);
  return failure;
}

}  // namespace

bool is_aes_encrypted(zip_uint16_t encryption_method) {
  return encryption_method == ZIP_EM_AES_128 || encryption_method == ZIP_EM_AES_192 ||
         encryption_method == ZIP_EM_AES_256;
}

ZipAesReader::ZipAesReader(std::string path, std::optional<std::string> password)
    : path_(std::move(path)), password_(std::move(password)) {
  const std::optional<ZipLayout> layout = find_zip_layout(path_);
  if (!layout) throw inconsistent_archive();
  const FileDescriptor file = open_for_reading(path_);
  std::vector<std::uint64_t> offsets;
  for (const CentralEntry& entry : read_central_directory(file.get(), *layout))
    offsets.push_back(entry.local_header);
  // libarchive keeps one entry per local header: entries that share one share its place.
  std::vector<std::uint64_t> places = offsets;
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  // Example: local-header offsets {300, 0, 300, 100} give places {0, 100, 300} and ranks {2, 0, 2,
  // 1}, so entries 0 and 2 both name libarchive's third header.
  for (std::uint64_t offset : offsets)
    rank_.push_back(static_cast<std::size_t>(
        std::lower_bound(places.begin(), places.end(), offset) - places.begin()));
}

void ZipAesReader::read(zip_uint64_t index, std::uint64_t size,
                         const std::function<void(std::string_view)>& sink) {
  if (index >= rank_.size()) throw inconsistent_archive();
  const std::size_t rank = rank_[index];
  // Forward from where the last read ended; an entry already passed needs a fresh start.
  if (!reader_ || headers_read_ > rank) {
    reader_.reset();
    reader_.emplace(path_);
    archive* a = reader_->get();
    archive_read_support_format_zip_seekable(a);
    if (password_) archive_read_add_passphrase(a, password_->c_str());
    if (!reader_->start()) throw reader_->failure();
    headers_read_ = 0;
  }
  archive_entry* entry = nullptr;
  // The check above leaves headers_read_ at or below rank, so this loop runs at least once and
  // `entry` is always set; reading rank 2 from a fresh start reads three headers.
  while (headers_read_ <= rank) {
    const int status = archive_read_next_header(reader_->get(), &entry);
    if (status == ARCHIVE_EOF) throw inconsistent_archive();
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw reader_->failure();
    ++headers_read_;
  }
  // Only the size confirms that the rank mapping reached the intended entry.
  if (static_cast<std::uint64_t>(archive_entry_size(entry)) != size) throw inconsistent_archive();
  try {
    reader_->read_data(sink);
  } catch (const Failure& failure) {
    if (failure.kind() != Failure::Kind::plain) throw;  // a cancel from the sink
    throw with_password_kind(failure, password_.has_value());
  }
}

}  // namespace ombrix
