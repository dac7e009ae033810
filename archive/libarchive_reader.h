#pragma once

#include <archive.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_descriptor.h"
#include "archive/stream/gzip_reader.h"
#include "base/failure.h"

namespace ombrix {

namespace detail {
struct ArchiveReadFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

// The decompressor in front of libarchive, with the text of its failure: libarchive reports
// only the consequence ("Truncated input file") when it was skipping data.
struct GzipSource {
  GzipSource(int fd, const std::string& path) : reader(fd, path) {}
  GzipReader reader;
  std::optional<std::string> failure;
};
}  // namespace detail

// A libarchive reader over a file it opened itself, so that a file that cannot be opened fails
// with the system's text rather than the library's.
class LibarchiveReader {
 public:
  // Opens `path`; throws Failure with the system's text when it cannot be opened.
  explicit LibarchiveReader(const std::string& path);

  // The reader, to be given its formats and filters before it starts.
  archive* get() const { return reader_.get(); }

  // Whether the file starts with gzip's signature.
  bool starts_as_gzip() const;

  // Starts reading the file as stored; false when libarchive refuses it (see failure()).
  bool start();

  // Starts reading the file's content decompressed by GzipReader, which checks what
  // libarchive's gzip filter does not; false when libarchive refuses it.
  bool start_through_gzip();

  // How far the file has been read, and its size, for progress.
  std::uint64_t position() const;
  std::uint64_t file_size() const;

  // Failure with the decompressor's text when it failed, else with libarchive's text for the
  // reader's last error.
  Failure failure() const;

  // Hands the current member's data to `sink` in pieces of 1 MiB until a read returns nothing.
  // Throws failure() when the data cannot be read.
  void read_data(const std::function<void(std::string_view)>& sink);

  // Hands the current member's data to `sink` as the blocks libarchive holds, each with its
  // offset in the member: the holes of a sparse member are left out, never made into zeros.
  // Throws failure() when the data cannot be read.
  void read_blocks(const std::function<void(std::string_view, std::uint64_t offset)>& sink);

 private:
  // In this order so that the reader goes first, then the decompressor, then the file.
  std::string path_;
  FileDescriptor file_;
  std::unique_ptr<detail::GzipSource> gzip_;
  std::unique_ptr<archive, detail::ArchiveReadFree> reader_;
  std::vector<char> piece_;  // one for every member: a member costs what its data costs
};

}  // namespace ombrix
