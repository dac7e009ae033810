#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// The one error type of the program. Its text is the sentence the user sees, shown unchanged
// in an error box or on the command line's standard error.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text) : std::runtime_error(text) {}
};

// The system's own message for a call that failed on `path`, e.g.
// "/home/ann/a.txt: No such file or directory".
Failure system_failure(int error_number, const std::string& path);

}  // namespace ombrix
