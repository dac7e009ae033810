#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace ombrix {

// What a job has done, as a window or a terminal shows it.
struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0: not known (an engine's run, a stream of unknown length)
  bool in_bytes = true;     // else in members
  std::string current;      // the member being worked on
};

// The line between a job and whoever watches it: the job reports its progress here and looks
// here between blocks of its work for a request to stop. Safe to use from any thread; reporting
// costs an atomic add.
class JobControl {
 public:
  // A control that nobody watches or cancels, for calls made outside any window or command line.
  static JobControl& unwatched();

  // Asks the job to stop; it does at its next check.
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // Throws Failure "Cancelled" (of kind cancelled) once cancel() was called.
  void check() const;

  void set_total(std::uint64_t total, bool in_bytes);
  void advance(std::uint64_t amount) { done_.fetch_add(amount, std::memory_order_relaxed); }
  void set_done(std::uint64_t done) { done_.store(done, std::memory_order_relaxed); }
  void set_current(const std::string& name);

  Progress snapshot() const;

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> in_bytes_{true};
  mutable std::mutex current_lock_;
  std::string current_;
};

}  // namespace ombrix
