#include "archive/engine/engine_creation.h"

#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"
#include "engine/discovery.h"
#include "engine/runners.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {
namespace {

Failure filesystem_failure(const std::error_code& error, const std::string& path) {
  return Failure(path + ": " + error.message());
}

// Has the engine write its archive at a hidden path beside `destination`, starting from a copy
// of the archive there (the engines add to an existing archive), and renames it into place only
// when the engine succeeded: a failed or cancelled run leaves the destination as it was. The
// hidden name always has an extension, so that WinRAR adds none of its own.
void create_staged(const std::string& destination,
                   const std::function<void(const std::string& staged)>& make) {
  const std::string base = base_name(destination);
  std::mt19937_64 random{std::random_device{}()};
  const std::string staged =
      join_path(parent_folder(destination),
                ".ombrix-" + std::to_string(random() % 1000000000) + "-" + base +
                    (base.find('.') == std::string::npos ? ".part" : ""));
  std::error_code error;
  const std::optional<FileInfo> existing = file_info(destination, true);
  if (existing && existing->is_regular()) {
    std::filesystem::copy_file(filesystem_path(destination), filesystem_path(staged), error);
    if (error) throw filesystem_failure(error, destination);
  }
  try {
    make(staged);
    std::filesystem::rename(filesystem_path(staged), filesystem_path(destination), error);
    if (error) throw filesystem_failure(error, destination);
  } catch (...) {
    std::filesystem::remove(filesystem_path(staged), error);
    throw;
  }
}

}  // namespace

void create_7z_with(const std::string& seven_zip, const std::string& destination,
                    const std::vector<std::string>& sources, const Password& password,
                    JobControl& control) {
  create_staged(destination, [&](const std::string& staged) {
    const FinishedRun run = run_and_decode(seven_zip, SevenZip::create(staged, sources, password),
                                           InvalidBytes::replace, control);
    if (run.exit_code == 0) return;
    // Stricter than the runners, which also accept 1: a warning may mean a source was left out.
    throw Failure(
        engine_output_text(run.out, run.err).value_or("7-Zip could not create the archive."));
  });
}

void create_rar_with_winrar(const std::string& destination,
                            const std::vector<std::string>& sources, const Password& password,
                            JobControl& control) {
  create_staged(destination, [&](const std::string& staged) {
    winrar(WinRar::create_rar(staged, sources, password), control);
  });
}

void create_password_zip(const std::string& destination, const std::vector<std::string>& sources,
                         const std::string& password, JobControl& control) {
  if (!find_winrar()) {
    throw Failure(
        "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a "
        "password.");
  }
  create_staged(destination, [&](const std::string& staged) {
    winrar(WinRar::create_password_zip(staged, sources, password), control);
  });
}

}  // namespace ombrix
