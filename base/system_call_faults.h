#pragma once

// The armed fault, as the system-call wrappers of each platform apply it.
#include <sys/types.h>

#include <algorithm>
#include <cstddef>

#include "base/system_calls.h"

namespace ombrix::sys::detail {

enum class Verdict { pass, fail, shorten };

// What the armed fault makes of this call of kind `call` (errno is set for `fail`).
Verdict verdict_for(Call call);

// A call that moves `size` bytes: failed, shortened or as asked.
template <typename Transfer>
ssize_t transfer(Call call, std::size_t size, Transfer&& run) {
  switch (verdict_for(call)) {
    case Verdict::fail:
      return -1;
    case Verdict::shorten:
      return run(size > 1 ? std::max<std::size_t>(size / 2, 1) : size);
    case Verdict::pass:
      break;
  }
  return run(size);
}

// A call that moves no bytes: failed or as asked.
template <typename Run>
int plain(Call call, Run&& run) {
  if (verdict_for(call) == Verdict::fail) return -1;
  return run();
}

}  // namespace ombrix::sys::detail
