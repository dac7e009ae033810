#include "app/dialogs.h"
#include "app/ombrix.h"
#include "archive/engine/engine_creation.h"
#include "archive/jobs.h"
#include "engine/discovery.h"
#include "base/failure.h"
#include "base/file_system.h"

namespace ombrix {
namespace {

bool anything_exists(const std::string& path) {
  try {
    return file_info(path, false).has_value();
  } catch (const Failure&) {
    return true;  // something is there, though it cannot be examined
  }
}

}  // namespace

std::vector<std::string> Ombrix::collect_sources() {
  std::vector<std::string> sources = dialogs::open_files(interp_, "Select files to add");
  if (yes_no("Do you also want to add a folder?")) {
    std::string folder = dialogs::choose_folder(interp_, "Select folder");
    if (!folder.empty()) sources.push_back(folder);
  }
  return sources;
}

std::optional<std::string> Ombrix::password() {
  if (!yes_no("Protect this archive with a password?")) return std::nullopt;
  std::optional<std::string> typed = masked_question("Enter password:");
  if (!typed || typed->empty()) throw Failure("Password cannot be empty.");
  return typed;
}

void Ombrix::create_zip() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = dialogs::save(interp_, "Save ZIP", ".zip", "ZIP archive", "*.zip");
  if (destination.empty()) return;
  std::optional<std::string> secret = password();
  busy("Creating ZIP…",
       [destination, sources, secret] { return jobs::create_zip(destination, sources, secret); },
       [this, destination] { archive_ = destination; });
}

void Ombrix::compress_folder_from_explorer(const std::string& folder) {
  const std::string destination = jobs::folder_zip_destination(folder);
  if (anything_exists(destination) &&
      !yes_no("This archive already exists:\n" + destination + "\n\nReplace it?"))
    return;
  busy("Compressing folder…",
       [folder, destination] { return jobs::compress_folder(folder, destination); },
       [this, destination] { archive_ = destination; });
}

void Ombrix::create_tar_gz() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination =
      dialogs::save(interp_, "Save compressed TAR", ".tar.gz", "Compressed TAR", "*.tar.gz");
  if (destination.empty()) return;
  busy("Creating TAR.GZ…",
       [destination, sources] { return jobs::create_tar_gz(destination, sources); });
}

void Ombrix::create_7z() {
  std::optional<std::string> seven_zip = find_7zip();
  if (!seven_zip) {
    info_box(seven_zip_needed_text);
    return;
  }
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = dialogs::save(interp_, "Save 7Z", ".7z", "7Z archive", "*.7z");
  if (destination.empty()) return;
  std::optional<std::string> secret = password();
  busy("Creating 7Z…", [exe = *seven_zip, destination, sources, secret] {
    return jobs::create_7z(exe, destination, sources, secret);
  });
}

void Ombrix::create_rar() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = dialogs::save(interp_, "Save RAR", ".rar", "RAR archive", "*.rar");
  if (destination.empty()) return;
  std::optional<std::string> secret = password();
  busy("Creating RAR…",
       [destination, sources, secret] { return jobs::create_rar(destination, sources, secret); });
}

}  // namespace ombrix
