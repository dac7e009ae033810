#pragma once

#include <functional>
#include <string>

namespace ombrix::testing {

// The text of the Failure that `run` throws, or "" when it succeeds.
std::string failure_text(const std::function<void()>& run);

}  // namespace ombrix::testing
