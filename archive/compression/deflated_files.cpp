#include "archive/compression/deflated_files.h"

#include <algorithm>

#include "base/failure.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"

namespace ombrix {
namespace {

// Up to this size a file is read and compressed whole: libdeflate needs all of it at once, and
// a worker then holds it twice (input and output).
constexpr std::uint64_t whole_limit = 4 << 20;
constexpr std::uint64_t block_size = 1 << 20;
// Pieces handed in and not yet taken: a few MiB of input per worker, and not too many small
// files open at once.
constexpr std::size_t most_pieces = 256;

std::uint64_t pieces_of(std::uint64_t size) {
  return size <= whole_limit ? 1 : (size + block_size - 1) / block_size;
}

// `length` bytes of the file at `path` from `offset`.
Bytes read_part(const std::string& path, std::uint64_t offset, std::size_t length) {
  const FileDescriptor file = open_for_reading(path);
  Bytes bytes(length);
  if (read_at(file.get(), bytes.data(), length, offset, path) < length)
    throw shorter_file_failure(path);
  return bytes;
}

}  // namespace

Failure shorter_file_failure(const std::string& path) {
  return Failure(path + ": The file became shorter while it was being read.");
}

DeflatedFiles::DeflatedFiles(std::vector<File> files, JobControl& control)
    : files_(std::move(files)), control_(control) {}

std::optional<DeflatedPiece> DeflatedFiles::next(std::size_t index) {
  if (index != take_file_) throw Failure("The archive's entries were written out of order.");
  if (take_piece_ == pieces_of(files_[index].size)) {
    ++take_file_;
    take_piece_ = 0;
    return std::nullopt;
  }
  submit_ahead();
  DeflatedPiece piece = pool_.take();
  input_in_flight_ -= piece_size(index, take_piece_++);
  return piece;
}

void DeflatedFiles::submit_ahead() {
  const std::uint64_t most_input = (worker_count() + 1) * whole_limit;
  while (submit_file_ < files_.size()) {
    const File& file = files_[submit_file_];
    const std::uint64_t length = piece_size(submit_file_, submit_piece_);
    if (pool_.in_flight() > 0 &&
        (input_in_flight_ + length > most_input || pool_.in_flight() >= most_pieces))
      return;
    if (file.size <= whole_limit) {
      pool_.submit([path = file.path, length, &control = control_](Compressors& compressors) {
        control.check();
        return deflate_whole(compressors, read_part(path, 0, length));
      });
    } else {
      const std::uint64_t offset = submit_piece_ * block_size;
      const std::size_t before = std::min<std::uint64_t>(offset, dictionary_size);
      const bool last = submit_piece_ + 1 == pieces_of(file.size);
      pool_.submit([path = file.path, offset, before, length, last,
                    &control = control_](Compressors& compressors) {
        control.check();
        const Bytes bytes = read_part(path, offset - before, before + length);
        const ByteSpan all(bytes);
        return deflate_block(compressors, all.first(before), all.subspan(before), last);
      });
    }
    input_in_flight_ += length;
    if (++submit_piece_ == pieces_of(file.size)) {
      ++submit_file_;
      submit_piece_ = 0;
    }
  }
}

std::uint64_t DeflatedFiles::piece_size(std::size_t file, std::uint64_t piece) const {
  const std::uint64_t size = files_[file].size;
  if (size <= whole_limit) return size;
  return std::min(block_size, size - piece * block_size);
}

}  // namespace ombrix
