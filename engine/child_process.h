#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/job_control.h"

namespace ombrix {

// What a child process left behind: its exit code and both outputs as raw bytes.
struct ChildOutcome {
  unsigned long exit_code = 0;  // a child killed by signal N reports 128 + N
  std::string out;
  std::string err;
};

// Runs `executable` with `arguments` (no shell, no console window, both outputs read together so
// neither pipe can stall the child) and waits for it without a time limit. Standard input holds
// `input` (a password the engine asks for; a few bytes at most) and then ends; it is empty when
// there is none. When `control` is cancelled the child is ended and Failure "Cancelled" thrown.
// Throws Failure with the system's text when the child cannot be started.
ChildOutcome run_child(const std::string& executable, const std::vector<std::string>& arguments,
                       std::string_view input = {},
                       const JobControl& control = JobControl::unwatched());

}  // namespace ombrix
