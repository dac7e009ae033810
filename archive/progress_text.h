#pragma once

#include <string>

#include "base/job_control.h"

namespace ombrix {

// What the window's job row and the command line's progress line say of a job: its label, then
// the percentage (or the bytes done while the total is unknown), then the member it works on,
// shortened in the middle when long.
std::string progress_text(const std::string& label, const Progress& progress);

}  // namespace ombrix
