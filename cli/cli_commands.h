#pragma once

#include <string>
#include <vector>

namespace ombrix::cli {

// Exit codes: 0 success (the result text on standard output), 1 a failure (its text on standard
// error), 2 a usage error, 130 cancelled by Ctrl-C ("Cancelled" on standard error).
int run(const std::vector<std::string>& arguments);

}  // namespace ombrix::cli
