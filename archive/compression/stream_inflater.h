#pragma once

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "archive/compression/deflate.h"
#include "archive/compression/inflate_result.h"

namespace ombrix {

// Inflates a ZIP entry's raw Deflate data through zlib, reading the stored bytes in large
// pieces: libzip's own reader feeds its inflater 8 KiB at a time and copies the data on its way,
// which made testing a large entry take a fifth longer than zlib alone. Holds 1.25 MiB of
// buffers. Used by one thread at a time.
class StreamInflater {
 public:
  StreamInflater();
  ~StreamInflater();
  StreamInflater(const StreamInflater&) = delete;
  StreamInflater& operator=(const StreamInflater&) = delete;

  // Inflates the data of `file`, an entry opened with ZIP_FL_COMPRESSED, handing it to `sink`
  // in pieces, and checks it against the `size` and `crc` declared: the CRC-32 first, then the
  // size. As with libzip, a stream that runs out of input ends there, and bytes stored after
  // the stream's end are ignored.
  InflateResult inflate(zip_file_t* file, std::uint64_t size, std::uint32_t crc,
                 const std::function<void(std::string_view)>& sink);

 private:
  z_stream stream_{};
  Bytes input_;
  Bytes output_;
};

}  // namespace ombrix
