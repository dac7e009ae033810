/*
 * Inflates gzip data, read in 1 MiB pieces from a descriptor, one gzip member after another. next
 * fills a 1 MiB output buffer, and refill supplies the input. Before each member restarts zlib's
 * state, more_members skips the zero padding between members.
 */
#include "archive/stream/gzip_reader.h"

#include <cerrno>
#include <utility>

#include "base/failure.h"
#include "base/file_io.h"

namespace ombrix {
namespace {

constexpr std::size_t piece_size = 1048576;
// Adding 16 to the window bits makes zlib accept a gzip header only.
constexpr int gzip_window_bits = 15 + 16;  // the largest window, gzip wrapping only

}  // namespace

GzipReader::GzipReader(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), input_(piece_size), output_(piece_size) {
  if (inflateInit2(&stream_, gzip_window_bits) != Z_OK) throw Failure(zError(Z_MEM_ERROR));
}

GzipReader::~GzipReader() { inflateEnd(&stream_); }

void GzipReader::refill() {
  const std::size_t got = read_some(fd_, input_.data(), input_.size(), path_);
  stream_.next_in = input_.data();
  stream_.avail_in = static_cast<uInt>(got);
  input_ended_ = got == 0;
}

bool GzipReader::more_members() {
  for (;;) {
    while (stream_.avail_in > 0 && *stream_.next_in == 0) {
      ++stream_.next_in;
      --stream_.avail_in;
    }
    if (stream_.avail_in > 0) return true;
    if (input_ended_) return false;
    refill();
  }
}

std::string_view GzipReader::next() {
  stream_.next_out = output_.data();
  stream_.avail_out = static_cast<uInt>(output_.size());
  // Loops until some output exists, so an empty piece comes back only at the end.
  while (stream_.avail_out == output_.size()) {
    if (!in_member_) {
      if (!more_members()) break;
      // Each member starts fresh, so its own header is parsed anew.
      inflateReset(&stream_);
      in_member_ = true;
    }
    if (stream_.avail_in == 0) {
      refill();
      if (input_ended_) throw Failure("Unexpected end of gzip data.");
    }
    const int status = inflate(&stream_, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      in_member_ = false;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      throw Failure(stream_.msg != nullptr ? stream_.msg : zError(status));
    }
  }
  return {reinterpret_cast<const char*>(output_.data()), output_.size() - stream_.avail_out};
}

}  // namespace ombrix
