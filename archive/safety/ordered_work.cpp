#include "archive/safety/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace ombrix {
namespace {

// The shared progress of one run; every member is guarded by `lock_`.
class Progress {
 public:
  Progress(std::size_t count, std::size_t look_ahead) : count_(count), look_ahead_(look_ahead) {}

  // The next item to do, or false when there is none left to start.
  bool claim(std::size_t& item) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return exhausted() || next_claim_ < next_commit_ + look_ahead_; });
    if (exhausted()) return false;
    item = next_claim_++;
    return true;
  }

  void finished(std::size_t item, ItemOutcome outcome) {
    std::lock_guard hold(lock_);
    waiting_.emplace(item, std::move(outcome));
    commit_ready();
  }

  void failed(std::size_t item, std::function<void()> discard, std::exception_ptr failure) {
    std::lock_guard hold(lock_);
    waiting_.emplace(item, ItemOutcome{{}, std::move(discard)});
    record_failure(item, std::move(failure));
    commit_ready();
  }

  // After every worker has returned: undoes what was never committed, newest first, then throws
  // the failure that decided the run.
  void finish() {
    for (auto item = waiting_.rbegin(); item != waiting_.rend(); ++item) {
      if (item->second.discard) item->second.discard();
    }
    waiting_.clear();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  bool exhausted() const { return next_claim_ >= std::min(count_, failed_at_); }

  void record_failure(std::size_t item, std::exception_ptr failure) {
    if (item >= failed_at_) return;
    failed_at_ = item;
    failure_ = std::move(failure);
  }

  void commit_ready() {
    while (next_commit_ < failed_at_) {
      auto ready = waiting_.find(next_commit_);
      if (ready == waiting_.end()) break;
      try {
        if (ready->second.commit) ready->second.commit();
      } catch (...) {
        record_failure(next_commit_, std::current_exception());
        break;  // it stays waiting: its discard runs at the end
      }
      waiting_.erase(ready);
      ++next_commit_;
    }
    changed_.notify_all();
  }

  const std::size_t count_;
  const std::size_t look_ahead_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::size_t next_claim_ = 0;
  std::size_t next_commit_ = 0;
  std::map<std::size_t, ItemOutcome> waiting_;  // done or failed, not committed
  std::size_t failed_at_ = SIZE_MAX;
  std::exception_ptr failure_;
};

void work_through(Progress& progress, const Worker& worker) {
  std::size_t item;
  while (progress.claim(item)) {
    ItemOutcome outcome;
    try {
      worker(item, outcome);
    } catch (...) {
      progress.failed(item, std::move(outcome.discard), std::current_exception());
      continue;
    }
    progress.finished(item, std::move(outcome));
  }
}

}  // namespace

void run_in_order(std::size_t count, const std::vector<Worker>& workers, std::size_t look_ahead) {
  Progress progress(count, std::max<std::size_t>(look_ahead, 1));
  std::vector<std::jthread> helpers;
  for (std::size_t i = 1; i < workers.size(); ++i) {
    try {
      helpers.emplace_back([&progress, &worker = workers[i]] { work_through(progress, worker); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the threads already running do the same work
    }
  }
  if (!workers.empty()) work_through(progress, workers[0]);
  for (std::jthread& helper : helpers) helper.join();
  progress.finish();
}

}  // namespace ombrix
