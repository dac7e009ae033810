#include "archive/stream/gzip_writer.h"

#include <algorithm>
#include <ctime>

#include "base/failure.h"

namespace ombrix {
namespace {

// Batches of 1 MiB, at most four waiting: memory stays at a few MiB whatever is archived.
constexpr std::size_t batch_size = 1 << 20;
constexpr std::size_t most_waiting = 4;

}  // namespace

GzipWriter::GzipWriter(AtomicFile& file, std::string header_name)
    : file_(file), name_(std::move(header_name)), out_(256 * 1024) {
  if (deflateInit2(&stream_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Failure("The gzip compressor could not be started.");
  header_.time = static_cast<uLong>(std::time(nullptr));
  header_.os = 255;
  if (!name_.empty()) header_.name = reinterpret_cast<Bytef*>(name_.data());
  deflateSetHeader(&stream_, &header_);
  filling_.reserve(batch_size);
  compressor_ = std::thread([this] { compress(); });
}

GzipWriter::~GzipWriter() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    abandoned_ = true;
  }
  changed_.notify_all();
  compressor_.join();
  deflateEnd(&stream_);
}

void GzipWriter::write(const void* bytes, std::size_t size) {
  const auto* next = static_cast<const Bytef*>(bytes);
  while (size > 0) {
    const std::size_t part = std::min(size, batch_size - filling_.size());
    filling_.insert(filling_.end(), next, next + part);
    next += part;
    size -= part;
    if (filling_.size() == batch_size) hand_over();
  }
}

void GzipWriter::finish() {
  if (!filling_.empty()) hand_over();
  std::unique_lock<std::mutex> hold(lock_);
  last_ = true;
  changed_.notify_all();
  changed_.wait(hold, [this] { return done_; });
  if (failure_) std::rethrow_exception(failure_);
}

void GzipWriter::hand_over() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.size() < most_waiting || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  waiting_.push_back(std::move(filling_));
  if (emptied_.empty()) {
    filling_ = Batch();
    filling_.reserve(batch_size);
  } else {
    filling_ = std::move(emptied_.back());
    emptied_.pop_back();
  }
  changed_.notify_all();
}

void GzipWriter::compress() {
  try {
    while (true) {
      Batch batch;
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !waiting_.empty() || last_ || abandoned_; });
        if (abandoned_) break;
        if (waiting_.empty()) break;  // last_: every batch is compressed
        batch = std::move(waiting_.front());
        waiting_.pop_front();
      }
      deflate_into_file(&batch, Z_NO_FLUSH);
      batch.clear();
      std::lock_guard<std::mutex> hold(lock_);
      emptied_.push_back(std::move(batch));
      changed_.notify_all();
    }
    bool end_stream;
    {
      std::lock_guard<std::mutex> hold(lock_);
      end_stream = !abandoned_;
    }
    if (end_stream) deflate_into_file(nullptr, Z_FINISH);
  } catch (...) {
    std::lock_guard<std::mutex> hold(lock_);
    failure_ = std::current_exception();
  }
  std::lock_guard<std::mutex> hold(lock_);
  done_ = true;
  changed_.notify_all();
}

void GzipWriter::deflate_into_file(Batch* batch, int flush) {
  stream_.next_in = batch != nullptr ? batch->data() : nullptr;
  stream_.avail_in = batch != nullptr ? static_cast<uInt>(batch->size()) : 0;
  while (true) {
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
    const int status = deflate(&stream_, flush);
    // Z_BUF_ERROR only says no progress was possible; anything else below zero is a broken
    // stream that would never reach its end.
    if (status < 0 && status != Z_BUF_ERROR)
      throw Failure(stream_.msg != nullptr ? stream_.msg : zError(status));
    file_.write(out_.data(), out_.size() - stream_.avail_out);
    if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_out != 0) return;
  }
}

}  // namespace ombrix
