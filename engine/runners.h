#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/job_control.h"
#include "engine/archive_engine.h"
#include "engine/output_decoding.h"

namespace ombrix {

// A finished engine run: its exit code and both outputs decoded to UTF-8.
struct FinishedRun {
  unsigned long exit_code = 0;
  std::string out;
  std::string err;
};

// A run of the preferred engine, with the engine that made it (its listing reader reads `out`).
struct EngineRun : FinishedRun {
  std::shared_ptr<const ArchiveEngine> engine;
};

// Runs `executable` with `command` and decodes both outputs from the locale's encoding, as every
// engine run does; `invalid` says what becomes of bytes that are not valid there. Throws
// Failure with the system's text when the engine cannot be started, and "Cancelled" when
// `control` is cancelled (the engine is ended).
FinishedRun run_and_decode(const std::string& executable, const EngineCommand& command,
                           InvalidBytes invalid,
                           const JobControl& control = JobControl::unwatched());

// How an engine's run over one archive is asked for: the command line it is given for an engine,
// and the password it was told.
using CommandFor = std::function<EngineCommand(const ArchiveEngine&, const Password&)>;

// The engine runner: finds the preferred engine afresh (7-Zip, else WinRAR), runs it with the
// command `command` gives for it and `password`, and accepts exit codes 0 and 1. Anything else
// throws: "This archive needs a password." or "Wrong password." when the engine says so,
// "Ombrix cannot read this file as an archive:" and `archive` when it reads no archive there,
// else Failure worded from the outputs ("Archive engine error code N" when both are empty).
EngineRun run_engine(const std::string& archive, const Password& password,
                     const CommandFor& command, const JobControl& control = JobControl::unwatched());

// The WinRAR runner: WinRAR alone, looked up afresh, with `command`, under the same exit-code
// policy; output that is not valid text in the locale's encoding counts as empty.
FinishedRun winrar(const EngineCommand& command,
                   const JobControl& control = JobControl::unwatched());

// What a failed run said: its trimmed error output, else its trimmed normal output, else nothing
// (both empty or only white space).
std::optional<std::string> engine_output_text(const std::string& out, const std::string& err);

// The failure text of a rejected run: engine_output_text, else `fallback_prefix` followed by the
// exit code.
std::string engine_failure_text(const std::string& out, const std::string& err,
                                unsigned long exit_code, const std::string& fallback_prefix);

}  // namespace ombrix
