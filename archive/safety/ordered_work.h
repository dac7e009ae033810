#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ombrix {

// What one item of work leaves behind. `commit` makes it final and runs in item order (renaming
// a file into place, making a folder). `discard` undoes what the item did (taking away the
// folders it made); it runs for every item that is never committed, also one whose work or
// commit failed, in reverse item order once every worker has stopped. Either may be empty.
struct ItemOutcome {
  std::function<void()> commit;
  std::function<void()> discard;
};

// One worker: does item k, filling in its outcome as it goes (a discard as soon as there is
// something to undo), and throws when the item fails. Each worker runs on a thread of its own
// and may keep state of its own (an open archive).
using Worker = std::function<void(std::size_t item, ItemOutcome& outcome)>;

// Does the items 0 .. count-1 on one thread per worker. Items are taken in increasing order and
// committed in that order, each after every item before it; a worker runs at most `look_ahead`
// items ahead of the oldest uncommitted one. The first failure in item order wins: items after
// it are not started or are left uncommitted, items before it are committed, the discards of
// everything uncommitted run, and then the failure is thrown.
void run_in_order(std::size_t count, const std::vector<Worker>& workers, std::size_t look_ahead);

}  // namespace ombrix
