#include "engine/runners.h"

#include "base/failure.h"
#include "base/text.h"
#include "engine/child_process.h"
#include "engine/discovery.h"

namespace ombrix {
namespace {

void judge(const FinishedRun& run, const std::string& fallback_prefix) {
  if (run.exit_code > 1)
    throw Failure(engine_failure_text(run.out, run.err, run.exit_code, fallback_prefix));
}

}  // namespace

FinishedRun run_and_decode(const std::string& executable, const Args& args, InvalidBytes invalid,
                           std::string_view input) {
  const ChildOutcome child = run_child(executable, args, input);
  const std::string codeset = locale_codeset();
  return {.exit_code = child.exit_code,
          .out = decode_output(child.out, codeset, invalid).value_or(""),
          .err = decode_output(child.err, codeset, invalid).value_or("")};
}

EngineRun run_engine(const std::function<Args(const ArchiveEngine&)>& command_line) {
  const std::optional<std::string> executable = external_engine();
  if (!executable) {
    throw Failure(
        "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
        "never connects to the internet.");
  }
  std::shared_ptr<const ArchiveEngine> engine = engine_at(*executable);
  EngineRun run{run_and_decode(*executable, command_line(*engine), InvalidBytes::replace),
                std::move(engine)};
  judge(run, "Archive engine error code ");
  return run;
}

FinishedRun winrar(const Args& args) {
  const std::optional<std::string> executable = find_winrar();
  if (!executable) {
    throw Failure(
        "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works without "
        "it.");
  }
  // WinRAR's output is shown only when it is valid text in the locale's encoding.
  FinishedRun run = run_and_decode(*executable, args, InvalidBytes::drop_all);
  judge(run, "WinRAR error code ");
  return run;
}

std::optional<std::string> engine_output_text(const std::string& out, const std::string& err) {
  if (std::string_view trimmed = text::trim(err); !trimmed.empty()) return std::string(trimmed);
  if (std::string_view trimmed = text::trim(out); !trimmed.empty()) return std::string(trimmed);
  return std::nullopt;
}

std::string engine_failure_text(const std::string& out, const std::string& err,
                                unsigned long exit_code, const std::string& fallback_prefix) {
  return engine_output_text(out, err).value_or(fallback_prefix + std::to_string(exit_code));
}

}  // namespace ombrix
