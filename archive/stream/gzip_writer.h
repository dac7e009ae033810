#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/safety/atomic_file.h"

namespace ombrix {

// A gzip stream at level 6 into `file`, compressed on a thread of its own so that reading the
// sources and compressing overlap. The header carries the time of writing, the operating-system
// value 255 and `header_name` (in Latin-1) when it is not empty. libarchive's own gzip filter
// writes neither the name nor that value, hence zlib under libarchive's output callbacks.
class GzipWriter {
 public:
  GzipWriter(AtomicFile& file, std::string header_name);
  // Stops the compressor; what it wrote stays in the file (the caller throws the file away).
  ~GzipWriter();
  GzipWriter(const GzipWriter&) = delete;
  GzipWriter& operator=(const GzipWriter&) = delete;

  // Hands `size` bytes to the compressor. Throws the compressor's failure (a write that failed).
  void write(const void* bytes, std::size_t size);

  // Compresses what is left, ends the stream and waits for it to be written. Throws the
  // compressor's failure.
  void finish();

 private:
  using Batch = std::vector<Bytef>;

  void hand_over();
  void compress();
  void deflate_into_file(Batch* batch, int flush);

  AtomicFile& file_;
  std::string name_;  // the header points into it until the header is written
  gz_header header_{};
  z_stream stream_{};
  Batch out_;

  Batch filling_;  // the caller's side
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  std::vector<Batch> emptied_;
  bool last_ = false;       // nothing follows the batches waiting
  bool abandoned_ = false;  // the stream will not be finished
  bool done_ = false;       // the compressor has stopped
  std::exception_ptr failure_;
  std::thread compressor_;  // last: it starts once everything above is ready
};

}  // namespace ombrix
