#include "archive/engine_creation.h"

#include "engine/discovery.h"
#include "engine/engine_args.h"
#include "engine/failure.h"

namespace ombrix {

void run_seven_zip_creation(const std::string& seven_zip, const Args& args) {
  const FinishedRun run = run_and_decode(seven_zip, args, InvalidBytes::replace);
  if (run.exit_code == 0) return;
  // Stricter than the runners, which also accept 1: a warning may mean a source was left out.
  throw Failure(engine_output_text(run.out, run.err).value_or("7-Zip could not create the archive."));
}

void create_password_zip(const std::string& destination, const std::vector<std::string>& sources,
                         const std::string& password) {
  if (!find_winrar()) {
    throw Failure(
        "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a "
        "password.");
  }
  winrar(engine_args::create_password_zip(destination, sources, password));
}

}  // namespace ombrix
