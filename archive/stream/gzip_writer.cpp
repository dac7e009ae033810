#include "archive/stream/gzip_writer.h"

#include <algorithm>
#include <ctime>

namespace ombrix {
namespace {

constexpr std::size_t block_size = 1 << 20;
constexpr std::size_t write_size = 256 * 1024;

// Blocks in flight: one compressing on each worker and two done or waiting, so the workers
// always have the next block while the caller fills another.
std::size_t most_in_flight() { return worker_count() + 2; }

// The gzip trailer: CRC-32 and length modulo 2^32, least significant byte first.
void append_little_endian(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<unsigned char>(value >> shift));
}

}  // namespace

GzipWriter::GzipWriter(AtomicFile& file, std::string header_name)
    : file_(file), name_(std::move(header_name)) {
  header_.time = static_cast<uLong>(std::time(nullptr));
  header_.os = 255;
  if (!name_.empty()) header_.name = reinterpret_cast<Bytef*>(name_.data());
  filling_.reserve(block_size);
  output_.reserve(write_size);
}

void GzipWriter::write(const void* bytes, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const std::size_t part = std::min(size, block_size - filling_.size());
    filling_.insert(filling_.end(), next, next + part);
    next += part;
    size -= part;
    if (filling_.size() == block_size) hand_over(false);
  }
}

void GzipWriter::finish() {
  hand_over(true);
  // zlib ends a stream of one block itself; blocks compressed apart need the trailer of the
  // whole input, which no zlib stream has seen.
  if (blocks_ > 1) {
    Bytes trailer;
    append_little_endian(trailer, crc_);
    append_little_endian(trailer, static_cast<std::uint32_t>(length_));
    send(trailer.data(), trailer.size());
  }
  if (!output_.empty()) file_.write(output_.data(), output_.size());
  output_.clear();
}

void GzipWriter::hand_over(bool last) {
  Bytes block = std::move(filling_);
  filling_ = Bytes();
  filling_.reserve(block_size);
  Bytes dictionary = dictionary_;
  dictionary_.insert(
      dictionary_.end(),
      block.end() - static_cast<std::ptrdiff_t>(std::min(block.size(), dictionary_size)),
      block.end());
  if (dictionary_.size() > dictionary_size)
    dictionary_.erase(dictionary_.begin(), dictionary_.end() - dictionary_size);
  // The first block starts the stream with zlib's gzip header; it has nothing before it.
  gz_header* header = blocks_++ == 0 ? &header_ : nullptr;
  pool_.submit([block = std::move(block), dictionary = std::move(dictionary), last,
                header](Compressors& compressors) {
    return deflate_block(compressors, dictionary, block, last, header);
  });
  while (pool_.in_flight() > (last ? 0 : most_in_flight())) take_one();
}

void GzipWriter::take_one() {
  const DeflatedPiece piece = pool_.take();
  crc_ = crc32_joined(crc_, piece.crc, piece.input_size);
  length_ += piece.input_size;
  send(piece.data.data(), piece.data.size());
}

void GzipWriter::send(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t part = std::min(size, write_size - output_.size());
    output_.insert(output_.end(), bytes, bytes + part);
    bytes += part;
    size -= part;
    if (output_.size() == write_size) {
      file_.write(output_.data(), output_.size());
      output_.clear();
    }
  }
}

}  // namespace ombrix
