/*
 * Wraps a libarchive read handle around a file descriptor it opens itself. It starts either
 * directly on the file or through a GzipReader that feeds libarchive from a read callback. When
 * that decompressor fails, its text is kept in the GzipSource so that failure() can report it
 * instead of libarchive's. Member data comes out either as sequential pieces in a reused buffer or
 * as libarchive's own blocks tagged with offsets.
 */
#include "archive/libarchive_reader.h"

#include <vector>

#include "base/file_io.h"
#include "base/file_system.h"

namespace ombrix {
namespace {

constexpr std::size_t read_size = 1048576;
constexpr int miscellaneous_error = -1;  // libarchive's number for errors that are not errno's

// libarchive's read callback returns the length of the next decompressed piece. On a decompressor
// Failure it records the text, sets it as libarchive's error and returns ARCHIVE_FATAL, which
// stops the read.
la_ssize_t read_through_gzip(archive* reader, void* source, const void** piece) {
  auto* gzip = static_cast<detail::GzipSource*>(source);
  try {
    const std::string_view data = gzip->reader.next();
    *piece = data.data();
    return static_cast<la_ssize_t>(data.size());
  } catch (const Failure& failure) {
    gzip->failure = failure.what();
    archive_set_error(reader, miscellaneous_error, "%s", failure.what());
    return ARCHIVE_FATAL;
  }
}

}  // namespace

LibarchiveReader::LibarchiveReader(const std::string& path)
    : path_(path), file_(open_for_reading(path)), reader_(archive_read_new()) {
  if (!reader_) throw Failure("Out of memory");
}

bool LibarchiveReader::starts_as_gzip() const {
  return read_exact_at(file_.get(), 0, 2) == "\x1F\x8B";
}

bool LibarchiveReader::start() {
  return archive_read_open_fd(reader_.get(), file_.get(), read_size) == ARCHIVE_OK;
}

bool LibarchiveReader::start_through_gzip() {
  gzip_ = std::make_unique<detail::GzipSource>(file_.get(), path_);
  return archive_read_open(reader_.get(), gzip_.get(), nullptr, read_through_gzip, nullptr) ==
         ARCHIVE_OK;
}

std::uint64_t LibarchiveReader::position() const { return file_offset(file_.get()); }

std::uint64_t LibarchiveReader::file_size() const { return file_info(file_.get(), path_).size; }

Failure LibarchiveReader::failure() const {
  // The decompressor's text comes first, because libarchive's own would name only the effect.
  if (gzip_ && gzip_->failure) return Failure(*gzip_->failure);
  const char* text = archive_error_string(reader_.get());
  return Failure(text != nullptr ? text : "The archive could not be read.");
}

void LibarchiveReader::read_data(const std::function<void(std::string_view)>& sink) {
  // The buffer is allocated on first use and kept for later members.
  if (piece_.empty()) piece_.resize(read_size);
  for (;;) {
    const la_ssize_t got = archive_read_data(reader_.get(), piece_.data(), piece_.size());
    if (got < 0) throw failure();
    if (got == 0) return;
    sink(std::string_view(piece_.data(), static_cast<std::size_t>(got)));
  }
}

void LibarchiveReader::read_blocks(
    const std::function<void(std::string_view, std::uint64_t offset)>& sink) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int status = archive_read_data_block(reader_.get(), &block, &size, &offset);
    if (status == ARCHIVE_EOF) return;
    // Warnings and retries carry on; only statuses below ARCHIVE_WARN end with failure().
    if (status < ARCHIVE_WARN) throw failure();
    if (size > 0)
      sink(std::string_view(static_cast<const char*>(block), size),
           static_cast<std::uint64_t>(offset));
  }
}

}  // namespace ombrix
