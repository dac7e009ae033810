#pragma once

#include <string>
#include <vector>

namespace ombrix::testing {

// Runs the real 7-Zip (7z on the search path as it is when called) with `arguments`, inside
// `folder`, so the archive holds the paths as given. Fails the test when 7-Zip fails.
void run_seven_zip_in(const std::string& folder, const std::vector<std::string>& arguments);

}  // namespace ombrix::testing
