/*
 * Builds fixtures with the real 7-Zip, found by find_7zip and run by run_child, failing the
 * current test through gtest assertions.
 */
#include "tests/support/seven_zip_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/child_process.h"
#include "engine/discovery.h"

namespace ombrix::testing {

void run_7z(const std::vector<std::string>& arguments, const std::string& folder) {
  const std::optional<std::string> seven_zip = find_7zip();
  ASSERT_TRUE(seven_zip.has_value()) << "the tests need 7-Zip on the search path";
  // 7-Zip names members from the folder it runs in.
  const std::filesystem::path back = std::filesystem::current_path();
  if (!folder.empty()) std::filesystem::current_path(folder);
  ChildOutcome run = run_child(*seven_zip, arguments);
  // The earlier folder is restored before the exit code is checked, because a failing ASSERT
  // returns from the function at once.
  std::filesystem::current_path(back);
  ASSERT_EQ(run.exit_code, 0u) << run.out << run.err;
}

}  // namespace ombrix::testing
