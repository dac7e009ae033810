#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/compression/compression_pool.h"
#include "archive/safety/atomic_file.h"

namespace ombrix {

// A gzip stream at level 6 into `file`, compressed in blocks of 1 MiB on every core while the
// caller goes on handing in data. Each block is primed with the 32 KiB before it, so the blocks
// join into one Deflate stream that compresses as well as a stream made in one go. The header
// carries the time of writing, the operating-system value 255 and `header_name` (in Latin-1)
// when it is not empty. libarchive's own gzip filter writes neither the name nor that value,
// hence zlib under libarchive's output callbacks.
class GzipWriter {
 public:
  GzipWriter(AtomicFile& file, std::string header_name);
  // Stops the workers; what was written stays in the file (the caller throws the file away).
  ~GzipWriter() = default;
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  // Hands `size` bytes to the compressor. Throws the failure of a write to the file.
  void write(const void* bytes, std::size_t size);

  // Compresses what is left, ends the stream and writes it. Throws the failure of a write.
  void finish();

 private:
  // Gives the block filled so far to the workers, and writes the blocks that are done while
  // too many are in flight (all of them after the `last`).
  void hand_over(bool last);
  void take_one();
  // Gathers compressed bytes into writes of 256 KiB.
  void send(const unsigned char* bytes, std::size_t size);

  AtomicFile& file_;
  std::string name_;  // the header points into it until the first block is compressed
  gz_header header_{};
  Bytes filling_;
  Bytes dictionary_;  // the last 32 KiB handed over
  std::size_t blocks_ = 0;
  std::uint32_t crc_ = 0;     // of the input taken back so far
  std::uint64_t length_ = 0;  // of the input taken back so far
  Bytes output_;
  CompressionPool pool_;  // last: its workers stop before the members above go
};

}  // namespace ombrix
