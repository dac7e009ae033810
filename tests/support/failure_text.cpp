#include "tests/support/failure_text.h"

#include "base/failure.h"

namespace ombrix::testing {

std::string failure_text(const std::function<void()>& run) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace ombrix::testing
