/*
 * Finds 7z on the search path and runs it, throwing runtime_error when it is missing or exits
 * nonzero.
 */
#include "tests/archive/seven_zip_tool.h"

#include <optional>
#include <stdexcept>

#include "engine/child_process.h"
#include "engine/path_search.h"

namespace ombrix::testing {

void run_7z(const std::vector<std::string>& args) {
  const std::optional<std::string> seven_zip = find_on_search_path("7z");
  if (!seven_zip) throw std::runtime_error("7z is not installed");
  const ChildOutcome outcome = run_child(*seven_zip, args);
  // The message carries stdout, then stderr.
  if (outcome.exit_code != 0) throw std::runtime_error("7z failed: " + outcome.out + outcome.err);
}

}  // namespace ombrix::testing
