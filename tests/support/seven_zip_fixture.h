#pragma once

#include <string>
#include <vector>

namespace ombrix::testing {

// Runs the real 7-Zip (7z on the search path as it is when called) with `arguments`, inside
// `folder` when one is given, for fixtures no library here writes (7z archives, ZIPs with
// traditional encryption). Fails the test when 7-Zip fails.
void run_7z(const std::vector<std::string>& arguments, const std::string& folder = "");

}  // namespace ombrix::testing
