/*
 * Runs the external archive engines and turns their results into returned runs or thrown Failures.
 * run_and_decode starts the child and decodes both outputs with the locale's codeset. run_engine
 * picks the engine through external_engine and engine_at, asks CommandFor for its command, and
 * maps a rejected exit code through that engine's verdict. The winrar runner uses find_winrar
 * alone. Both runners accept exit codes 0 and 1.
 */
#include "engine/runners.h"

#include "base/failure.h"
#include "base/text.h"
#include "engine/child_process.h"
#include "engine/discovery.h"

namespace ombrix {
namespace {

void judge(const FinishedRun& run, const std::string& fallback_prefix) {
  // Exit codes 0 and 1 pass; any higher code throws a Failure worded by engine_failure_text.
  if (run.exit_code > 1)
    throw Failure(engine_failure_text(run.out, run.err, run.exit_code, fallback_prefix));
}

}  // namespace

FinishedRun run_and_decode(const std::string& executable, const EngineCommand& command,
                           InvalidBytes invalid, const JobControl& control) {
  const ChildOutcome child = run_child(executable, command.args, command.input, control);
  // The codeset is read after the child has finished, once for both outputs.
  const std::string codeset = locale_codeset();
  // A nullopt from decode_output, which only drop_all gives, becomes an empty string, so both
  // fields always hold text.
  return {.exit_code = child.exit_code,
          .out = decode_output(child.out, codeset, invalid).value_or(""),
          .err = decode_output(child.err, codeset, invalid).value_or("")};
}

EngineRun run_engine(const std::string& archive, const Password& password,
                     const CommandFor& command, const JobControl& control) {
  const std::optional<std::string> executable = external_engine();
  if (!executable) {
    throw Failure(
        "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
        "never connects to the internet.");
  }
  // The engine object moves into the returned run, so the caller reads the listing with the same
  // engine that produced it.
  std::shared_ptr<const ArchiveEngine> engine = engine_at(*executable);
  EngineRun run{run_and_decode(*executable, command(*engine, password), InvalidBytes::replace,
                               control),
                std::move(engine)};
  // Accepted runs return before the verdict is asked for, so verdict only ever sees codes above 1.
  if (run.exit_code <= 1) return run;
  switch (run.engine->verdict(run.out, run.err, run.exit_code, password.has_value())) {
    case RunVerdict::needs_password:
      throw password_needed_failure();
    case RunVerdict::wrong_password:
      throw wrong_password_failure();
    case RunVerdict::not_an_archive:
      throw Failure("Ombrix cannot read this file as an archive:\n" + archive);
    case RunVerdict::failed:
      // A plain failure falls through to judge, which always throws here because the code is above
      // 1. For example, exit code 2 with empty outputs gives "Archive engine error code 2".
      break;
  }
  judge(run, "Archive engine error code ");
  return run;
}

FinishedRun winrar(const EngineCommand& command, const JobControl& control) {
  const std::optional<std::string> executable = find_winrar();
  if (!executable) {
    throw Failure(
        "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works without "
        "it.");
  }
  // WinRAR's output is shown only when it is valid text in the locale's encoding.
  FinishedRun run = run_and_decode(*executable, command, InvalidBytes::drop_all, control);
  judge(run, "WinRAR error code ");
  return run;
}

std::optional<std::string> engine_output_text(const std::string& out, const std::string& err) {
  // The error output wins over the normal output. An output holding only white space counts as
  // empty.
  if (std::string_view trimmed = text::trim(err); !trimmed.empty()) return std::string(trimmed);
  if (std::string_view trimmed = text::trim(out); !trimmed.empty()) return std::string(trimmed);
  return std::nullopt;
}

std::string engine_failure_text(const std::string& out, const std::string& err,
                                unsigned long exit_code, const std::string& fallback_prefix) {
  // With both outputs empty and exit code 7, the result is `fallback_prefix` followed by "7".
  return engine_output_text(out, err).value_or(fallback_prefix + std::to_string(exit_code));
}

}  // namespace ombrix
