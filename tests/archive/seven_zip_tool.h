#pragma once

#include <string>
#include <vector>

// The real 7-Zip on the search path, for fixtures no library here writes (7z archives, ZIPs
// with traditional encryption).
namespace ombrix::testing {

// Runs 7z with `args` (absolute paths: 7-Zip stores each source under its last component);
// throws when it cannot run or fails.
void run_7z(const std::vector<std::string>& args);

}  // namespace ombrix::testing
