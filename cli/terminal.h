#pragma once

#include "base/job_control.h"

// What the command line asks of the terminal it runs in.
namespace ombrix::cli {

// Whether standard error is a terminal, where a progress line can be redrawn in place.
bool standard_error_is_terminal();

// While it lives, Ctrl-C cancels `control` instead of ending the process at once, so the job
// stops with its guarantees kept; a second Ctrl-C ends the process.
class CancelOnInterrupt {
 public:
  explicit CancelOnInterrupt(JobControl& control);
  ~CancelOnInterrupt();
  CancelOnInterrupt(const CancelOnInterrupt&) = delete;
  CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;
};

}  // namespace ombrix::cli
