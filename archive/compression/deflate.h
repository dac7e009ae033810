#pragma once

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace ombrix {

using Bytes = std::vector<unsigned char>;
using ByteSpan = std::span<const unsigned char>;

// One piece of a Deflate stream and what it was made from.
struct DeflatedPiece {
  Bytes data;                    // compressed
  std::uint32_t crc = 0;         // CRC-32 of the input
  std::uint64_t input_size = 0;  // bytes of input
};

// What a block needs of the input before it, so that its matches reach back as far as in one
// stream: Deflate's window.
constexpr std::size_t dictionary_size = 32 * 1024;

// What one worker thread compresses with, made once for its life: making them costs more than
// compressing a small file. Owned by the thread rather than kept thread_local, whose destructors
// mingw-w64 runs after the thread's storage is gone.
class Compressors {
 public:
  Compressors();
  ~Compressors();
  Compressors(const Compressors&) = delete;
  Compressors& operator=(const Compressors&) = delete;

  libdeflate_compressor& whole() { return *whole_; }
  // A raw zlib stream, reset for the next block.
  z_stream& block();

 private:
  libdeflate_compressor* whole_;
  z_stream block_{};
};

// `input` as a complete raw Deflate stream at level 6, through libdeflate: it compresses whole
// buffers about twice as fast as zlib at the same level, and no larger.
DeflatedPiece deflate_whole(Compressors& compressors, ByteSpan input);

// `input` as one block of a raw Deflate stream compressed piece by piece on several threads, at
// level 6, through zlib (libdeflate takes no dictionary and always ends its output with a final
// block). Primed with `dictionary`, the up to 32 KiB of input just before it; ended on a byte
// boundary with an empty stored block, so that the pieces of a stream join by concatenation, or
// with the final block when `last`. With `gzip`, the piece starts a gzip stream with that header
// (the first piece: it has no dictionary); a gzip piece that is `last` also carries the trailer.
DeflatedPiece deflate_block(Compressors& compressors, ByteSpan dictionary, ByteSpan input,
                            bool last, gz_header* gzip = nullptr);

// The CRC-32 of `bytes`, as a ZIP entry and a gzip trailer carry it; with `before`, the CRC-32
// of the bytes before them, that of the whole.
std::uint32_t crc32_of(ByteSpan bytes, std::uint32_t before = 0);

// The CRC-32 of some input followed by a piece of it, from the CRC-32 of each.
std::uint32_t crc32_joined(std::uint32_t first, std::uint32_t piece, std::size_t piece_size);

}  // namespace ombrix
