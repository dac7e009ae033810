/*
 * Carries a job's progress and cancel flag between its thread and its watchers: the counters are
 * lone atomics, and the current member's name sits behind a mutex.
 */
#include "base/job_control.h"

#include "base/failure.h"

namespace ombrix {

JobControl& JobControl::unwatched() {
  static JobControl control;
  return control;
}

void JobControl::check() const {
  if (cancelled()) throw cancelled_failure();
}

void JobControl::set_total(std::uint64_t total, bool in_bytes) {
  in_bytes_.store(in_bytes, std::memory_order_relaxed);
  total_.store(total, std::memory_order_relaxed);
}

void JobControl::set_current(const std::string& name) {
  std::lock_guard hold(current_lock_);
  current_ = name;
}

Progress JobControl::snapshot() const {
  Progress progress{.done = done_.load(std::memory_order_relaxed),
                    .total = total_.load(std::memory_order_relaxed),
                    .in_bytes = in_bytes_.load(std::memory_order_relaxed)};
  // The counters are read one by one, so done and total may come from different moments; only the
  // name needs the lock.
  std::lock_guard hold(current_lock_);
  progress.current = current_;
  return progress;
}

}  // namespace ombrix
