#include "archive/engine/engine_creation.h"

#include "base/failure.h"
#include "engine/discovery.h"
#include "engine/runners.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {

void create_7z_with(const std::string& seven_zip, const std::string& destination,
                    const std::vector<std::string>& sources,
                    const std::optional<std::string>& password) {
  const FinishedRun run =
      run_and_decode(seven_zip, SevenZip::create_args(destination, sources, password.has_value()),
                     InvalidBytes::replace, password ? SevenZip::password_input(*password) : "");
  if (run.exit_code == 0) return;
  // Stricter than the runners, which also accept 1: a warning may mean a source was left out.
  throw Failure(engine_output_text(run.out, run.err).value_or("7-Zip could not create the archive."));
}

void create_rar_with_winrar(const std::string& destination,
                            const std::vector<std::string>& sources,
                            const std::optional<std::string>& password) {
  winrar(WinRar::create_rar_args(destination, sources, password));
}

void create_password_zip(const std::string& destination, const std::vector<std::string>& sources,
                         const std::string& password) {
  if (!find_winrar()) {
    throw Failure(
        "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a "
        "password.");
  }
  winrar(WinRar::create_password_zip_args(destination, sources, password));
}

}  // namespace ombrix
