#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/libarchive_reader.h"
#include "archive/member_row.h"
#include "base/job_control.h"

namespace ombrix {

// Whether the path, lower-cased, ends with ".gz", ".bz2" or ".xz": a single compressed stream.
bool is_single_stream_name(const std::string& path);

// The one member's name: the last path component without its last suffix ("report.csv.gz"
// holds "report.csv"), kept whole when the cut would leave only dots or nothing (".gz").
std::string single_stream_member_name(const std::string& path);

// A single compressed stream opened through the decompressor its name's ending chooses (".gz"
// gzip, ".bz2" bzip2, anything else xz).
class SingleStream {
 public:
  // Throws Failure with the system's text when the file cannot be opened, and with the
  // decompressor's text when its content is not such a stream.
  explicit SingleStream(const std::string& path);

  // Hands the decompressed data to `sink` in pieces of 1 MiB. Throws Failure with the
  // decompressor's text when the stream cannot be read to its end.
  void read(const std::function<void(std::string_view)>& sink);

  // How far the compressed file has been read, and its size, for progress.
  std::uint64_t position() const { return reader_.position(); }
  std::uint64_t file_size() const { return reader_.file_size(); }

 private:
  LibarchiveReader reader_;
  bool empty_ = false;  // a sound stream of no data
};

// The one row, from the name alone: the content is not read.
std::vector<MemberRow> single_stream_rows(const std::string& path);

// Decompresses the whole stream. Throws Failure with the decompressor's text when it cannot be
// read to its end.
void test_single_stream(const std::string& path, JobControl& control);

}  // namespace ombrix
