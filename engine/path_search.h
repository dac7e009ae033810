#pragma once

#include <optional>
#include <string>

namespace ombrix {

// The file the system's program search finds for `name` on the executable search path (PATH),
// or nothing.
std::optional<std::string> find_on_search_path(const std::string& name);

}  // namespace ombrix
