#include "archive/compression/whole_inflater.h"

#include <new>

namespace ombrix {

WholeInflater::WholeInflater() : decompressor_(libdeflate_alloc_decompressor()) {
  if (decompressor_ == nullptr) throw std::bad_alloc();
}

WholeInflater::~WholeInflater() { libdeflate_free_decompressor(decompressor_); }

WholeInflater::Outcome WholeInflater::inflate(ByteSpan compressed, std::span<unsigned char> out,
                                              std::size_t& inflated) {
  inflated = 0;
  switch (libdeflate_deflate_decompress(decompressor_, compressed.data(), compressed.size(),
                                        out.data(), out.size(), &inflated)) {
    case LIBDEFLATE_SUCCESS:
      return inflated == out.size() ? Outcome::complete : Outcome::shorter;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return Outcome::longer;
    default:
      return Outcome::damaged;
  }
}

}  // namespace ombrix
