#include "archive/byte_size_text.h"

#include <array>

namespace ombrix {

std::string byte_size_text(std::optional<std::uint64_t> bytes) {
  static constexpr std::array<const char*, 5> units{"B", "KB", "MB", "GB", "TB"};
  const std::uint64_t value = bytes.value_or(0);

  // The unit is the first whose next step the value does not reach; TB has no upper bound.
  std::size_t unit = 0;
  std::uint64_t divisor = 1;
  while (unit + 1 < units.size() && value >= divisor * 1024) {
    divisor *= 1024;
    ++unit;
  }
  if (unit == 0) return std::to_string(value) + " B";

  // Tenths in whole numbers, so the tie to the even digit is decided on the exact value and no
  // locale can change the decimal point. The divisor is at most 2^40: nothing overflows.
  const std::uint64_t rest_tenths = value % divisor * 10;
  std::uint64_t tenths = value / divisor * 10 + rest_tenths / divisor;
  const std::uint64_t twice_rest = rest_tenths % divisor * 2;
  if (twice_rest > divisor || (twice_rest == divisor && tenths % 2 == 1)) ++tenths;

  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

}  // namespace ombrix
