#include "archive/compression/compression_pool.h"

#include <algorithm>
#include <optional>

namespace ombrix {

std::size_t worker_count() {
  // Asked once: the system reads its list of cores from a file each time.
  static const std::size_t count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

CompressionPool::CompressionPool(std::size_t workers) {
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i)
    workers_.emplace_back([this] { work(); });
}

CompressionPool::~CompressionPool() {
  {
    std::lock_guard hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::jthread& worker : workers_) worker.join();
}

void CompressionPool::submit(Job job) {
  auto slot = std::make_unique<Slot>();
  slot->job = std::move(job);
  {
    std::lock_guard hold(lock_);
    slots_.push_back(std::move(slot));
  }
  changed_.notify_all();
}

DeflatedPiece CompressionPool::take() {
  std::unique_ptr<Slot> slot;
  {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return slots_.front()->done; });
    slot = std::move(slots_.front());
    slots_.pop_front();
    --started_;
  }
  if (slot->failure) std::rethrow_exception(slot->failure);
  return std::move(slot->piece);
}

void CompressionPool::work() {
  std::optional<Compressors> compressors;
  std::exception_ptr unmade;
  try {
    compressors.emplace();
  } catch (...) {
    unmade = std::current_exception();  // each job this worker takes fails with it
  }
  std::unique_lock hold(lock_);
  while (true) {
    changed_.wait(hold, [this] { return stopping_ || started_ < slots_.size(); });
    if (stopping_) return;
    Slot& slot = *slots_[started_++];
    hold.unlock();
    try {
      if (unmade) std::rethrow_exception(unmade);
      slot.piece = slot.job(*compressors);
    } catch (...) {
      slot.failure = std::current_exception();
    }
    slot.job = nullptr;  // what it captured (its input) goes now, not when the piece is taken
    hold.lock();
    slot.done = true;
    changed_.notify_all();
  }
}

}  // namespace ombrix
