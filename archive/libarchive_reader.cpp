#include "archive/libarchive_reader.h"

#include <vector>

#include "base/file_io.h"

namespace ombrix {
namespace {

constexpr std::size_t read_size = 1048576;
constexpr int miscellaneous_error = -1;  // libarchive's number for errors that are not errno's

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

Failure LibarchiveReader::failure() const {
  if (gzip_ && gzip_->failure) return Failure(*gzip_->failure);
  const char* text = archive_error_string(reader_.get());
  return Failure(text != nullptr ? text : "The archive could not be read.");
}

void LibarchiveReader::read_data(const std::function<void(std::string_view)>& sink) {
  std::vector<char> piece(read_size);
  for (;;) {
    const la_ssize_t got = archive_read_data(reader_.get(), piece.data(), piece.size());
    if (got < 0) throw failure();
    if (got == 0) return;
    sink(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
}

}  // namespace ombrix
