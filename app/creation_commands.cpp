/*
 * Creates ZIP, TAR.GZ, 7Z and RAR archives from files and a folder the user picks, and compresses
 * one folder handed over from a file manager. Each create command keeps the same order: collect
 * sources, ask for a destination through a save dialog, ask for a password where the format takes
 * one, then hand the work to busy as a background job. Each dialog remembers its folder per Place,
 * so the next dialog of that kind starts there. An empty source list or destination ends the
 * command before any job starts.
 */
#include "app/dialogs.h"
#include "app/ombrix.h"
#include "archive/engine/engine_creation.h"
#include "archive/jobs.h"
#include "engine/discovery.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

// Links are not followed here. A path that cannot be examined counts as taken, so the caller asks
// before writing there.
bool anything_exists(const std::string& path) {
  try {
    return file_info(path, false).has_value();
  } catch (const Failure&) {
    return true;  // something is there, though it cannot be examined
  }
}

}  // namespace

// A cancelled dialog gives "" and leaves the remembered save folder as it was.
std::string Ombrix::save_dialog(const std::string& title, const std::string& extension,
                                const std::string& type_name, const std::string& pattern) {
  std::string destination =
      dialogs::save(interp_, title, extension, type_name, pattern, dialog_folder(Place::save));
  if (!destination.empty()) remember_folder(Place::save, parent_folder(destination));
  return destination;
}

// An empty file choice still offers the folder, so a folder alone is a valid source list.
std::vector<std::string> Ombrix::collect_sources() {
  std::vector<std::string> sources =
      dialogs::open_files(interp_, "Select files to add", dialog_folder(Place::open));
  if (!sources.empty()) remember_folder(Place::open, parent_folder(sources.front()));
  if (yes_no("Do you also want to add a folder?")) {
    std::string folder =
        dialogs::choose_folder(interp_, "Select folder", dialog_folder(Place::open));
    if (!folder.empty()) {
      // The folder above the chosen one is remembered, so the next open dialog starts beside it.
      remember_folder(Place::open, parent_folder(folder));
      sources.push_back(folder);
    }
  }
  return sources;
}

// Answering No gives nullopt, an unprotected archive; a cancelled or empty answer throws, so the
// calling command never reaches its job.
std::optional<std::string> Ombrix::password() {
  if (!yes_no("Protect this archive with a password?")) return std::nullopt;
  std::optional<std::string> typed = masked_question("Enter password:");
  if (!typed || typed->empty()) throw Failure("Password cannot be empty.");
  return typed;
}

// A new ZIP becomes current and is listed as Open Archive lists it, so that every command acts
// on the archive the window shows.
void Ombrix::create_zip() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = save_dialog("Save ZIP", ".zip", "ZIP archive", "*.zip");
  if (destination.empty()) return;
  // Asked only after a destination was chosen, so a cancelled save dialog never leads to the
  // password question.
  std::optional<std::string> secret = password();
  busy("Creating ZIP…",
       [destination, sources, secret](JobControl& control) {
         return jobs::create_zip(destination, sources, secret, control);
       },
       {.on_success = [this, destination](const std::string&) { open_archive(destination); }});
}

void Ombrix::compress_folder_from_explorer(const std::string& folder) {
  // The destination comes from the folder's path, and answering No ends the command without a job.
  const std::string destination = jobs::folder_zip_destination(folder);
  if (anything_exists(destination) &&
      !yes_no("This archive already exists:\n" + destination + "\n\nReplace it?"))
    return;
  busy("Compressing folder…",
       [folder, destination](JobControl& control) {
         return jobs::compress_folder(folder, destination, control);
       },
       {.on_success = [this, destination](const std::string&) { open_archive(destination); }});
}

void Ombrix::create_tar_gz() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination =
      save_dialog("Save compressed TAR", ".tar.gz", "Compressed TAR", "*.tar.gz");
  if (destination.empty()) return;
  // TAR.GZ is never asked for a password, and its job is given none.
  busy("Creating TAR.GZ…", [destination, sources](JobControl& control) {
    return jobs::create_tar_gz(destination, sources, control);
  });
}

void Ombrix::create_7z() {
  // The 7-Zip executable is looked up before any dialog, so without it the user only sees the
  // explanation; the found path is copied into the job.
  std::optional<std::string> seven_zip = find_7zip();
  if (!seven_zip) {
    info_box(seven_zip_needed_text);
    return;
  }
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = save_dialog("Save 7Z", ".7z", "7Z archive", "*.7z");
  if (destination.empty()) return;
  std::optional<std::string> secret = password();
  busy("Creating 7Z…", [exe = *seven_zip, destination, sources, secret](JobControl& control) {
    return jobs::create_7z(exe, destination, sources, secret, control);
  });
}

void Ombrix::create_rar() {
  std::vector<std::string> sources = collect_sources();
  if (sources.empty()) return;
  std::string destination = save_dialog("Save RAR", ".rar", "RAR archive", "*.rar");
  if (destination.empty()) return;
  std::optional<std::string> secret = password();
  busy("Creating RAR…", [destination, sources, secret](JobControl& control) {
    return jobs::create_rar(destination, sources, secret, control);
  });
}

}  // namespace ombrix
