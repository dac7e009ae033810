#pragma once

#include <string>

#include "tests/support/fake_engine.h"

namespace ombrix::testing {

// A fake engine that prints `out` and `err` on its two outputs and ends with `exit_code`.
inline FakeEngineScript printing(std::string out, std::string err, int exit_code) {
  FakeEngineScript script;
  script.out = std::move(out);
  script.err = std::move(err);
  script.exit_code = exit_code;
  return script;
}

inline FakeEngineScript exiting(int exit_code) { return printing("", "", exit_code); }

// A fake engine that kills itself with `signal`, as a crash ends a real one.
inline FakeEngineScript killed_by(int signal) {
  FakeEngineScript script;
  script.signal = signal;
  return script;
}

}  // namespace ombrix::testing
