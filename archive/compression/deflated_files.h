#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/compression/compression_pool.h"
#include "base/failure.h"
#include "base/job_control.h"

namespace ombrix {

// The contents of files, each compressed into a raw Deflate stream of its own on every core, and
// taken piece by piece in the files' order while the workers compress the pieces ahead. A file
// of up to 4 MiB is one piece, compressed whole by libdeflate; a larger one is cut into blocks
// of 1 MiB that join into one stream. Each file is read as large as it was when it was listed.
class DeflatedFiles {
 public:
  struct File {
    std::string path;
    std::uint64_t size = 0;
  };

  // Compressing stops with "Cancelled" when `control` is cancelled.
  DeflatedFiles(std::vector<File> files, JobControl& control);

  // The next piece of file `index`'s stream, or nothing once that stream is complete. Files are
  // taken one after the other, each to its end, in their order. Throws Failure with the
  // system's text naming a file that cannot be read or became shorter, or "Cancelled".
  std::optional<DeflatedPiece> next(std::size_t index);

 private:
  // Hands pieces to the workers while the input in flight stays within bounds.
  void submit_ahead();
  std::uint64_t piece_size(std::size_t file, std::uint64_t piece) const;

  std::vector<File> files_;
  JobControl& control_;
  // The next piece to hand to the workers, and the next to give out.
  std::size_t submit_file_ = 0;
  std::uint64_t submit_piece_ = 0;
  std::size_t take_file_ = 0;
  std::uint64_t take_piece_ = 0;
  std::uint64_t input_in_flight_ = 0;
  CompressionPool pool_;  // last: its workers stop before the members above go
};

// The failure for a file that held fewer bytes than it did when it was listed: what was stored
// of it would not be the file.
Failure shorter_file_failure(const std::string& path);

}  // namespace ombrix
