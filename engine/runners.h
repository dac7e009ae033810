#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/output_decoding.h"

namespace ombrix {

using Args = std::vector<std::string>;

// A finished engine run: which engine ran, its exit code and both outputs decoded to UTF-8.
struct FinishedRun {
  std::string engine;
  unsigned long exit_code = 0;
  std::string out;
  std::string err;
};

// Runs `engine` with `args` and decodes both outputs from the locale's encoding, as every
// engine run does; `invalid` says what becomes of bytes that are not valid there. Throws
// Failure with the system's text when the engine cannot be started.
FinishedRun run_and_decode(const std::string& engine, const Args& args, InvalidBytes invalid);

// Runs the preferred engine (7-Zip with `seven_args`, else WinRAR with `rar_args`). Exit codes
// 0 and 1 succeed; anything else throws Failure worded from the outputs.
FinishedRun run_engine(const Args& seven_args, const Args& rar_args);

// Runs WinRAR alone with `args`, under the same exit-code policy.
FinishedRun winrar(const Args& args);

// What a failed run said: its trimmed error output, else its trimmed normal output, else nothing
// (both empty or only white space).
std::optional<std::string> engine_output_text(const std::string& out, const std::string& err);

// The failure text of a rejected run: engine_output_text, else `fallback_prefix` followed by the
// exit code.
std::string engine_failure_text(const std::string& out, const std::string& err,
                                unsigned long exit_code, const std::string& fallback_prefix);

}  // namespace ombrix
