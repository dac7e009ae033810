/*
 * Breaks a time into local calendar fields with each platform's reentrant call, and gives nothing
 * when that call fails.
 */
#include "base/local_time.h"

namespace ombrix {

std::optional<std::tm> local_time(std::time_t time) {
  std::tm parts{};
#ifdef _WIN32
  if (localtime_s(&parts, &time) != 0) return std::nullopt;
#else
  if (localtime_r(&time, &parts) == nullptr) return std::nullopt;
#endif
  return parts;
}

}  // namespace ombrix
