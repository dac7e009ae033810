/*
 * Compresses with two libraries: libdeflate for a whole buffer in one call, and zlib streams for
 * blocks that are joined into one deflate or gzip stream. Compressors owns one of each and is
 * reused from job to job, with block() resetting the zlib stream before every use. Each
 * DeflatedPiece carries its data, the CRC-32 of its input and the input size, so pieces and their
 * CRCs can be joined with crc32_joined.
 */
#include "archive/compression/deflate.h"

#include <libdeflate.h>

#include <new>

#include "base/failure.h"

namespace ombrix {
namespace {

// Every archive Ombrix writes compresses at level 6.
constexpr int level = 6;

const char* const compressor_failure = "The Deflate compressor failed.";

// Input for calls that read nothing from an empty span, which may have no address.
const unsigned char* address_of(ByteSpan bytes) {
  static const unsigned char nothing = 0;
  // The static byte gives a valid pointer even when the span's data() is null.
  return bytes.empty() ? &nothing : bytes.data();
}

class ZlibStream {
 public:
  explicit ZlibStream(int window_bits) { start(stream_, window_bits); }
  ~ZlibStream() { deflateEnd(&stream_); }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // Window bits follow zlib: -15 is raw deflate with no wrapper, and 15 + 16 adds a gzip header
  // and trailer. memLevel 8 is zlib's default.
  static void start(z_stream& stream, int window_bits) {
    if (deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw Failure(compressor_failure);
  }

  z_stream& get() { return stream_; }

 private:
  z_stream stream_{};
};

Bytes deflate_all(z_stream& stream, ByteSpan input, bool last) {
  // zlib's input pointer is not const; it only reads through it.
  stream.next_in = const_cast<Bytef*>(address_of(input));
  stream.avail_in = static_cast<uInt>(input.size());
  // The bound holds a stream's end; an empty stored block ends a piece that is not last.
  Bytes out(deflateBound(&stream, input.size()) + 16);
  std::size_t used = 0;
  while (true) {
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(out.size() - used);
    // Z_SYNC_FLUSH ends the output on a byte boundary so the next piece can be appended; Z_FINISH
    // writes the final block.
    const int status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    used = out.size() - stream.avail_out;
    // Z_BUF_ERROR only says the output was full: there is more room below.
    if (status < 0 && status != Z_BUF_ERROR) throw Failure(compressor_failure);
    // A non-last piece is done when all input is taken and room is left over. A full buffer may
    // still hold back flush output, so the buffer grows by half (1000 bytes to 1500) and deflate
    // continues.
    if (last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0) break;
    out.resize(out.size() + out.size() / 2);
  }
  out.resize(used);
  return out;
}

}  // namespace

Compressors::Compressors() : whole_(libdeflate_alloc_compressor(level)) {
  if (whole_ == nullptr) throw std::bad_alloc();
  try {
    // If zlib fails, the libdeflate compressor is freed here, because no destructor runs for a
    // constructor that throws.
    ZlibStream::start(block_, -15);
  } catch (...) {
    libdeflate_free_compressor(whole_);
    throw;
  }
}

Compressors::~Compressors() {
  deflateEnd(&block_);
  libdeflate_free_compressor(whole_);
}

z_stream& Compressors::block() {
  // deflateReset keeps the level and window settings but drops the history of the previous block.
  if (deflateReset(&block_) != Z_OK) throw Failure(compressor_failure);
  return block_;
}

DeflatedPiece deflate_whole(Compressors& compressors, ByteSpan input) {
  libdeflate_compressor& compressor = compressors.whole();
  Bytes out(libdeflate_deflate_compress_bound(&compressor, input.size()));
  const std::size_t size = libdeflate_deflate_compress(&compressor, address_of(input), input.size(),
                                                       out.data(), out.size());
  if (size == 0) throw Failure(compressor_failure);  // the bound is always enough
  out.resize(size);
  return {.data = std::move(out), .crc = crc32_of(input), .input_size = input.size()};
}

DeflatedPiece deflate_block(Compressors& compressors, ByteSpan dictionary, ByteSpan input,
                            bool last, gz_header* gzip) {
  Bytes out;
  if (gzip != nullptr) {
    // A fresh stream for each gzip piece, since the header set below is written at the start of a
    // stream.
    ZlibStream stream(15 + 16);
    if (deflateSetHeader(&stream.get(), gzip) != Z_OK) throw Failure(compressor_failure);
    out = deflate_all(stream.get(), input, last);
  } else {
    z_stream& stream = compressors.block();
    // The dictionary lets matches reach back into the bytes before this block; an empty one is
    // skipped.
    if (!dictionary.empty() && deflateSetDictionary(&stream, dictionary.data(),
                                                    static_cast<uInt>(dictionary.size())) != Z_OK)
      throw Failure(compressor_failure);
    out = deflate_all(stream, input, last);
  }
  return {.data = std::move(out), .crc = crc32_of(input), .input_size = input.size()};
}

std::uint32_t crc32_of(ByteSpan bytes, std::uint32_t before) {
  return libdeflate_crc32(before, address_of(bytes), bytes.size());
}

// Gives the CRC-32 of the first bytes followed by the piece, computed from both CRCs and the
// piece's length.
std::uint32_t crc32_joined(std::uint32_t first, std::uint32_t piece, std::size_t piece_size) {
  return static_cast<std::uint32_t>(crc32_combine(first, piece, static_cast<z_off_t>(piece_size)));
}

}  // namespace ombrix
