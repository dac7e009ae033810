#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <span>

#include "archive/compression/deflate.h"

namespace ombrix {

// Inflates raw Deflate streams whose size is known, whole and at once, through libdeflate: about
// twice as fast as zlib's streaming inflate. Used by one thread at a time.
class WholeInflater {
 public:
  enum class Outcome {
    complete,
    damaged,  // not a valid Deflate stream
    shorter,  // it ended before `out` was full; the size it gave is in `inflated`
    longer,   // it holds more than `out` has room for
  };

  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // Inflates `compressed` into `out`; `inflated` gets the bytes it wrote.
  Outcome inflate(ByteSpan compressed, std::span<unsigned char> out, std::size_t& inflated);

 private:
  libdeflate_decompressor* decompressor_;
};

}  // namespace ombrix
