/*
 * Holds the one armed fault and the count of calls of its kind, which the wrappers consult;
 * arm_fault and disarm_fault reset the count, so the nth call is counted from the moment of
 * arming.
 */
#include "base/system_calls.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include "base/system_call_faults.h"

namespace ombrix::sys {
namespace {

// Checked before anything else, so that calls cost nothing extra while no fault is armed.
std::atomic<bool> armed{false};
std::mutex fault_lock;
Fault armed_fault{};
std::uint64_t calls_seen = 0;

}  // namespace

namespace detail {

Verdict verdict_for(Call call) {
  if (!armed.load(std::memory_order_relaxed)) return Verdict::pass;
  std::lock_guard hold(fault_lock);
  if (call != armed_fault.call) return Verdict::pass;
  // Only calls of the armed kind are counted. With nth 3, calls 1 and 2 pass and call 3 fails or
  // is shortened; later calls pass unless every_later is set.
  const std::uint64_t number = ++calls_seen;
  if (number < armed_fault.nth || (number > armed_fault.nth && !armed_fault.every_later))
    return Verdict::pass;
  if (armed_fault.short_transfer) return Verdict::shorten;
  errno = armed_fault.error;
  return Verdict::fail;
}

}  // namespace detail

void arm_fault(const Fault& fault) {
  std::lock_guard hold(fault_lock);
  armed_fault = fault;
  calls_seen = 0;
  armed.store(true);
}

void disarm_fault() {
  std::lock_guard hold(fault_lock);
  armed.store(false);
  calls_seen = 0;
}

}  // namespace ombrix::sys
