// Work done on several threads and committed in item order, with the first failure in item
// order deciding what is committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "archive/safety/ordered_work.h"
#include "base/failure.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/support/failure_text.h"

namespace ombrix::testing {
namespace {

// Records the commits and the discards; items listed in `failing_work` or `failing_commit`
// fail there.
struct Recorder {
  // Items whose work throws a Failure, and items whose commit throws one.
  std::vector<std::size_t> failing_work;
  std::vector<std::size_t> failing_commit;
  // This limit is passed to run_in_order; worker checks that no work starts this many items or
  // more past the committed count.
  std::size_t look_ahead = 4;

  std::mutex lock;
  std::vector<std::size_t> committed;
  std::vector<std::size_t> discarded;
  // Set to false if work starts on an item at or beyond the committed count plus look_ahead. For
  // example, item 4 begun while nothing is committed breaks a look_ahead of 4.
  std::atomic<bool> look_ahead_kept = true;

  // The worker checks the look-ahead under the lock, sets discard before it can throw, and sets
  // commit only after the work has succeeded.
  Worker worker() {
    return [this](std::size_t item, ItemOutcome& outcome) {
      {
        std::lock_guard hold(lock);
        if (item >= committed.size() + look_ahead) look_ahead_kept = false;
      }
      // discard is set before the failing check, so the item whose work fails can still be
      // discarded, as the failure cases expect.
      outcome.discard = [this, item] {
        std::lock_guard hold(lock);
        discarded.push_back(item);
      };
      for (std::size_t failing : failing_work)
        if (item == failing) throw Failure("work " + std::to_string(item));
      outcome.commit = [this, item] {
        for (std::size_t failing : failing_commit)
          if (item == failing) throw Failure("commit " + std::to_string(item));
        std::lock_guard hold(lock);
        committed.push_back(item);
      };
    };
  }

  std::string run(std::size_t count, std::size_t workers) {
    // All workers are copies of one closure and share this Recorder, which guards its vectors with
    // the lock.
    std::vector<Worker> all(workers, worker());
    return failure_text([&] { run_in_order(count, all, look_ahead); });
  }
};

std::vector<std::size_t> first(std::size_t count) {
  std::vector<std::size_t> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i] = i;
  return items;
}

TEST(RunInOrder, CommitsEveryItemInOrder) {
  for (std::size_t workers : {1, 2, 3}) {
    Recorder recorder;
    EXPECT_EQ(recorder.run(500, workers), "");
    EXPECT_EQ(recorder.committed, first(500)) << workers;
    EXPECT_TRUE(recorder.discarded.empty()) << workers;
    EXPECT_TRUE(recorder.look_ahead_kept) << workers;
  }
}

TEST(RunInOrder, TheFirstFailureInItemOrderDecides) {
  struct Case {
    std::vector<std::size_t> failing_work;
    std::vector<std::size_t> failing_commit;
    std::string failure;
    std::size_t committed;
  };
  // With {300, 120}, item 120 decides even if 300 failed first in time. With work failing at 90
  // and commit failing at 77, the commit of 77 comes first in item order, so 77 items are
  // committed.
  const std::vector<Case> cases = {
      {{120}, {}, "work 120", 120}, {{300, 120}, {}, "work 120", 120},
      {{}, {77}, "commit 77", 77},  {{90}, {77}, "commit 77", 77},
      {{0}, {}, "work 0", 0},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.failing_work = c.failing_work;
    recorder.failing_commit = c.failing_commit;
    EXPECT_EQ(recorder.run(400, 2), c.failure);
    EXPECT_EQ(recorder.committed, first(c.committed)) << c.failure;
    // Every item begun and not committed, the failed one among them, is undone, newest first.
    ASSERT_FALSE(recorder.discarded.empty()) << c.failure;
    // Checking the reversed vector for ascending order shows that discards come in falling item
    // order.
    EXPECT_TRUE(std::is_sorted(recorder.discarded.rbegin(), recorder.discarded.rend()))
        << c.failure;
    EXPECT_EQ(recorder.discarded.back(), c.committed) << c.failure;
    for (std::size_t item : recorder.discarded) EXPECT_GE(item, c.committed) << c.failure;
  }
}

// With no items, no work runs and no failure is raised.
TEST(RunInOrder, NothingToDo) {
  Recorder recorder;
  EXPECT_EQ(recorder.run(0, 2), "");
  EXPECT_TRUE(recorder.committed.empty());
}

}  // namespace
}  // namespace ombrix::testing
