#include "archive/compression/stream_inflater.h"

#include <algorithm>
#include <new>

namespace ombrix {
namespace {

// Large reads, the point of reading the data here; smaller pieces out, so that a cancel or the
// progress shown is never far behind.
constexpr std::size_t input_size = 1 << 20;
constexpr std::size_t output_size = 256 * 1024;

}  // namespace

StreamInflater::StreamInflater() : input_(input_size), output_(output_size) {
  if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
}

StreamInflater::~StreamInflater() { inflateEnd(&stream_); }

InflateResult StreamInflater::inflate(
    zip_file_t* file, std::uint64_t size, std::uint32_t crc,
    const std::function<void(std::string_view)>& sink) {
  inflateReset(&stream_);
  stream_.avail_in = 0;
  bool input_ended = false;
  std::uint64_t inflated = 0;
  std::uint32_t inflated_crc = 0;
  for (;;) {
    if (stream_.avail_in == 0 && !input_ended) {
      const zip_int64_t got = zip_fread(file, input_.data(), input_.size());
      if (got < 0) return {InflateOutcome::unreadable};
      input_ended = got == 0;
      stream_.next_in = input_.data();
      stream_.avail_in = static_cast<uInt>(got);
    }
    // Room for one byte beyond the size declared, enough to tell that the data is longer
    // without inflating a bomb to its end.
    stream_.next_out = output_.data();
    stream_.avail_out =
        static_cast<uInt>(std::min<std::uint64_t>(output_.size() - 1, size - inflated) + 1);
    const int code = ::inflate(&stream_, Z_NO_FLUSH);
    const ByteSpan piece = ByteSpan(output_).first(stream_.next_out - output_.data());
    inflated += piece.size();
    if (inflated > size) return {InflateOutcome::longer};
    if (!piece.empty()) {
      inflated_crc = crc32_of(piece, inflated_crc);
      sink(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    }
    if (code == Z_STREAM_END) break;
    if (code == Z_BUF_ERROR && stream_.avail_in == 0) {
      if (input_ended) break;  // cut short: the checks below tell
      continue;
    }
    if (code != Z_OK) return {InflateOutcome::damaged, code};
  }
  if (inflated_crc != crc) return {InflateOutcome::crc_mismatch};
  if (inflated != size) return {InflateOutcome::shorter};
  return {InflateOutcome::complete};
}

}  // namespace ombrix
