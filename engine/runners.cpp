#include "engine/runners.h"

#include "engine/child_process.h"
#include "engine/discovery.h"
#include "engine/failure.h"
#include "engine/output_decoding.h"
#include "engine/text.h"

namespace ombrix {
namespace {

FinishedRun run_and_judge(const std::string& engine, const Args& args, InvalidBytes invalid,
                          const std::string& fallback_prefix) {
  FinishedRun run = run_and_decode(engine, args, invalid);
  if (run.exit_code > 1)
    throw Failure(engine_failure_text(run.out, run.err, run.exit_code, fallback_prefix));
  return run;
}

}  // namespace

FinishedRun run_and_decode(const std::string& engine, const Args& args, InvalidBytes invalid) {
  const ChildOutcome child = run_child(engine, args);
  const std::string codeset = locale_codeset();
  return {.engine = engine,
          .exit_code = child.exit_code,
          .out = decode_output(child.out, codeset, invalid).value_or(""),
          .err = decode_output(child.err, codeset, invalid).value_or("")};
}

FinishedRun run_engine(const Args& seven_args, const Args& rar_args) {
  const std::optional<std::string> engine = external_engine();
  if (!engine) {
    throw Failure(
        "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
        "never connects to the internet.");
  }
  return run_and_judge(*engine, is_seven_zip(*engine) ? seven_args : rar_args,
                       InvalidBytes::replace, "Archive engine error code ");
}

FinishedRun winrar(const Args& args) {
  const std::optional<std::string> engine = find_winrar();
  if (!engine) {
    throw Failure(
        "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works without "
        "it.");
  }
  // WinRAR's output is shown only when it is valid text in the locale's encoding.
  return run_and_judge(*engine, args, InvalidBytes::drop_all, "WinRAR error code ");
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
