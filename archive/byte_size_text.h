#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// The byte-size text of the Size and Packed columns: "1023 B", "1.2 KB", "5.5 GB"... in steps
// of 1024, one decimal above bytes, ties to even, unit chosen before rounding. Absent counts as
// zero.
std::string byte_size_text(std::optional<std::uint64_t> bytes);

}  // namespace ombrix
