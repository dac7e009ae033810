#pragma once

#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// Decompresses gzip data with zlib, member after member, and checks each member's CRC-32 and
// length, which libarchive's own gzip reader skips: a damaged .gz or .tar.gz then fails instead
// of yielding wrong data.
class GzipReader {
 public:
  // Reads from the open file `fd` (which stays the caller's) of the file at `path`.
  GzipReader(int fd, std::string path);
  ~GzipReader();
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  // The next piece of decompressed data, empty at the end. An empty file holds no data. Throws
  // Failure with zlib's text when the data is damaged or not gzip, and with a text of its own
  // when the file ends inside a member.
  std::string_view next();

 private:
  void refill();
  // Skips the zero bytes that may pad the file after a member; false at the end of the file.
  bool more_members();

  int fd_;
  std::string path_;
  z_stream stream_{};
  std::vector<unsigned char> input_;
  std::vector<unsigned char> output_;
  bool input_ended_ = false;
  bool in_member_ = false;
};

}  // namespace ombrix
