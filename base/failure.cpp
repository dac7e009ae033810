#include "base/failure.h"

#include <cstring>

namespace ombrix {

Failure system_failure(int error_number, const std::string& path) {
  return Failure(path + ": " + std::strerror(error_number));
}

}  // namespace ombrix
