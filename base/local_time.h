#pragma once

#include <ctime>
#include <optional>

namespace ombrix {

// `time` broken down in the local time zone; nothing when the calendar cannot hold it.
std::optional<std::tm> local_time(std::time_t time);

}  // namespace ombrix
