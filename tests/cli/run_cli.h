#pragma once

#include <string>
#include <vector>

#include "engine/child_process.h"

namespace ombrix::testing {

// Runs ombrix-cli with `arguments` and `input` on its standard input. Its outputs come back with
// LF line ends, as it writes them (Windows' runtime turns them into CR LF on the way).
inline ChildOutcome run_cli(const std::vector<std::string>& arguments,
                            const std::string& input = "") {
  ChildOutcome outcome = run_child(OMBRIX_CLI_PATH, arguments, input);
#ifdef _WIN32
  for (std::string* text : {&outcome.out, &outcome.err}) {
    std::string unified;
    for (std::size_t i = 0; i < text->size(); ++i)
      if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n'))
        unified += (*text)[i];
    *text = unified;
  }
#endif
  return outcome;
}

}  // namespace ombrix::testing
