#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/compression/deflate.h"

namespace ombrix {

// How many threads compress or inflate side by side: one per core, at least one.
std::size_t worker_count();

// Compresses pieces on worker threads of its own, several at once, and gives them back in the
// order they were handed in. The caller keeps the number in flight bounded: every piece handed
// in is held, done, until it is taken.
class CompressionPool {
 public:
  // A job compresses with the compressors of the worker that runs it.
  using Job = std::function<DeflatedPiece(Compressors&)>;

  explicit CompressionPool(std::size_t workers = worker_count());
  // Drops the jobs not yet started and waits for the running ones: at most one piece each.
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  void submit(Job job);

  // The oldest piece not yet taken, once it is done. Throws what its job threw.
  DeflatedPiece take();

  // Handed in and not yet taken.
  std::size_t in_flight() const { return slots_.size(); }

 private:
  struct Slot {
    Job job;
    bool done = false;
    DeflatedPiece piece;
    std::exception_ptr failure;
  };

  void work();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Slot>> slots_;  // in order; the first `started_` are taken by workers
  std::size_t started_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: they start once everything above is ready
};

}  // namespace ombrix
