#include "tests/support/seven_zip_fixture.h"

#include <gtest/gtest.h>

#include "engine/child_process.h"
#include "engine/path_search.h"

namespace ombrix::testing {

void run_7z(const std::vector<std::string>& arguments, const std::string& folder) {
  std::optional<std::string> seven_zip = find_on_search_path("7z");
  ASSERT_TRUE(seven_zip.has_value()) << "the tests need 7-Zip's 7z on the search path";
  // Through the shell only to change folder; the arguments pass as they are.
  std::vector<std::string> shell{"-c", "cd \"$1\" && shift && exec \"$@\"", "sh",
                                 folder.empty() ? "." : folder, *seven_zip};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  ChildOutcome run = run_child("/bin/sh", shell);
  ASSERT_EQ(run.exit_code, 0u) << run.out << run.err;
}

}  // namespace ombrix::testing
