#pragma once

#include <libdeflate.h>

#include <cstdint>
#include <span>

#include "archive/compression/deflate.h"
#include "archive/compression/inflate_result.h"

namespace ombrix {

// Inflates raw Deflate streams whose size is known, whole and at once, through libdeflate: about
// twice as fast as zlib's streaming inflate. Used by one thread at a time.
class WholeInflater {
 public:
  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // Inflates `compressed` into `out`, which has the size declared, and checks it against that
  // size and `crc`.
  InflateResult inflate(ByteSpan compressed, std::span<unsigned char> out, std::uint32_t crc);

 private:
  libdeflate_decompressor* decompressor_;
};

}  // namespace ombrix
