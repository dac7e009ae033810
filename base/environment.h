#pragma once

#include <optional>
#include <string>

namespace ombrix {

// The value of the environment variable `name` as UTF-8, or nothing when it is not set.
std::optional<std::string> environment_value(const std::string& name);

}  // namespace ombrix
