#pragma once

#include <zlib.h>

namespace ombrix {

// How inflating data of a declared size and CRC-32 ended. The inflaters check it as libzip
// does: the CRC-32 of what came out first, then the size.
enum class InflateOutcome {
  complete,
  unreadable,    // reading the stored data failed
  damaged,       // not a valid Deflate stream; the result holds zlib's code
  crc_mismatch,  // the data's CRC-32 differs from the one declared
  shorter,       // the data ends before the size declared
  longer,        // more than the size declared came out; inflating stopped there
};

struct InflateResult {
  InflateOutcome outcome;
  int zlib_code = Z_OK;
};

}  // namespace ombrix
