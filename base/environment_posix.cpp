/*
 * Reads the environment with getenv, taking its bytes as they stand to be UTF-8.
 */
#include <cstdlib>

#include "base/environment.h"

namespace ombrix {

std::optional<std::string> environment_value(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

}  // namespace ombrix
