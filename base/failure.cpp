/*
 * Builds the failures with a fixed text and kind, and those that join a path to the system's
 * message.
 */
#include "base/failure.h"

#include <cstring>

namespace ombrix {

// strerror gets the number as passed, so callers must take errno before another call can change
// it.
Failure system_failure(int error_number, const std::string& path) {
  return Failure(path + ": " + std::strerror(error_number));
}

Failure cancelled_failure() { return Failure("Cancelled", Failure::Kind::cancelled); }

Failure password_needed_failure() {
  return Failure("This archive needs a password.", Failure::Kind::password_needed);
}

Failure wrong_password_failure() { return Failure("Wrong password.", Failure::Kind::wrong_password); }

}  // namespace ombrix
