#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ombrix {

// What finished work leaves to be done in order (renaming a file into place, making a folder);
// empty when nothing is left.
using Commit = std::function<void()>;

// One worker: does item k and returns its commit. Each worker runs on a thread of its own and
// may keep state of its own (an open archive).
using Worker = std::function<Commit(std::size_t)>;

// Does the items 0 .. count-1 on one thread per worker. Items are taken in increasing order and
// committed in that order, each after every item before it; a worker runs at most `look_ahead`
// items ahead of the oldest uncommitted one. The first failure in item order wins: items after
// it are not started or are dropped uncommitted, items before it are committed, and then it is
// thrown.
void run_in_order(std::size_t count, const std::vector<Worker>& workers, std::size_t look_ahead);

}  // namespace ombrix
