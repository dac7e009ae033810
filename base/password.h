#pragma once

#include <optional>
#include <string>

namespace ombrix {

// A password the user gave, as typed; absent when none was given.
using Password = std::optional<std::string>;

}  // namespace ombrix
