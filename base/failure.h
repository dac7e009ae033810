#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

// The one error type of the program. Its text is the sentence the user sees, shown unchanged
// in an error box or on the command line's standard error. Its kind tells the few failures that
// the window answers otherwise than with an error box.
class Failure : public std::runtime_error {
 public:
  enum class Kind {
    plain,
    cancelled,          // the user stopped the job: the status says so, no box
    password_needed,    // an encrypted archive and no password: the window asks for one
    wrong_password,     // the password did not open it: the window asks again
  };

  explicit Failure(const std::string& text, Kind kind = Kind::plain)
      : std::runtime_error(text), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// The system's own message for a call that failed on `path`, e.g.
// "/home/ann/a.txt: No such file or directory".
Failure system_failure(int error_number, const std::string& path);

// The failures of the kinds above, with their texts.
Failure cancelled_failure();                        // "Cancelled"
Failure password_needed_failure();                  // "This archive needs a password."
Failure wrong_password_failure();                   // "Wrong password."

}  // namespace ombrix
