#include "archive/engine_creation.h"

#include "engine/child_process.h"
#include "engine/discovery.h"
#include "engine/engine_args.h"
#include "engine/failure.h"
#include "engine/output_decoding.h"

namespace ombrix {

void run_seven_zip_creation(const std::string& seven_zip, const Args& args) {
  const ChildOutcome child = run_child(seven_zip, args);
  if (child.exit_code == 0) return;
  // Stricter than the runners, which also accept 1: a warning may mean a source was left out.
  const std::string codeset = locale_codeset();
  const std::string out = decode_output(child.out, codeset, InvalidBytes::replace).value_or("");
  const std::string err = decode_output(child.err, codeset, InvalidBytes::replace).value_or("");
  throw Failure(engine_output_text(out, err).value_or("7-Zip could not create the archive."));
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
