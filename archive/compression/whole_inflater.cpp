/*
 * Wraps one libdeflate decompressor, made in the constructor and freed in the destructor, that
 * inflates a whole buffer into space of the declared size and sorts how it ended into an
 * InflateOutcome.
 */
#include "archive/compression/whole_inflater.h"

#include <new>

namespace ombrix {

WholeInflater::WholeInflater() : decompressor_(libdeflate_alloc_decompressor()) {
  if (decompressor_ == nullptr) throw std::bad_alloc();
}

WholeInflater::~WholeInflater() { libdeflate_free_decompressor(decompressor_); }

InflateResult WholeInflater::inflate(ByteSpan compressed, std::span<unsigned char> out,
                                     std::uint32_t crc) {
  std::size_t inflated = 0;
  switch (libdeflate_deflate_decompress(decompressor_, compressed.data(), compressed.size(),
                                        out.data(), out.size(), &inflated)) {
    case LIBDEFLATE_SUCCESS:
      break;
    // The output would exceed out.size(), the declared size, so the data counts as longer and its
    // CRC-32 is not checked.
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return {InflateOutcome::longer};
    default:
      return {InflateOutcome::damaged, Z_DATA_ERROR};
  }
  if (crc32_of(ByteSpan(out).first(inflated)) != crc) return {InflateOutcome::crc_mismatch};
  if (inflated != out.size()) return {InflateOutcome::shorter};
  return {InflateOutcome::complete};
}

}  // namespace ombrix
