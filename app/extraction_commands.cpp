/*
 * Extracts the current archive, all of it or the selected rows. ombrix_unzip first opens a chosen
 * archive and extracts once its listing is shown. extract_to asks for the destination and, for
 * ZIP, a password up front, then runs the job through busy_with_password, which asks again on a
 * missing or wrong password. A nullopt name list means every entry.
 */
#include "app/dialogs.h"
#include "app/ombrix.h"
#include "archive/formats.h"
#include "archive/jobs.h"
#include "archive/zip/zip_reader.h"

namespace ombrix {

void Ombrix::ombrix_unzip() {
  std::string chosen = archive_dialog("Select archive to unzip");
  if (chosen.empty()) return;
  // The extraction runs only after the listing succeeds, so it acts on the archive that became
  // current.
  open_archive(chosen, [this] { extract_to(std::nullopt); });
}

void Ombrix::extract_all() { extract_to(std::nullopt); }

// The names of the selected rows, in the table's order.
void Ombrix::extract_selected() {
  std::vector<std::string> names = table_->selected_names();
  if (names.empty()) {
    info_box("Select one or more files first.");
    return;
  }
  extract_to(names);
}

// Files replaced in the destination go to the Trash first when their content differs.
void Ombrix::extract_to(const std::optional<std::vector<std::string>>& selected) {
  if (!archive_) return;
  // A copy, so opening another archive while the job runs does not change what this job extracts.
  const std::string archive = *archive_;
  const std::string destination =
      dialogs::choose_folder(interp_, "Choose extraction folder", dialog_folder(Place::extract));
  if (destination.empty()) return;
  // The destination itself is remembered, not its parent.
  remember_folder(Place::extract, destination);
  Password password = archive_password_;
  // The question is asked up front only for ZIP, when no password is held yet and a chosen entry
  // is encrypted; a cancelled or empty answer ends the command.
  if (!password && archive_kind(archive) == ArchiveKind::zip &&
      zip_has_encrypted_entry(archive, selected)) {
    password = masked_question("Archive password:");
    if (!password || password->empty()) return;
  }
  busy_with_password(
      "Extracting…", archive,
      [archive, destination, selected](const Password& given, JobControl& control) {
        // Made inside the job, so each password retry starts with a fresh record.
        ReplacedFiles replaced(true);
        return jobs::extract({.archive = archive,
                              .dest = destination,
                              .names = selected,
                              .password = given,
                              .replaced = &replaced},
                             control);
      },
      {.on_success =
           [this, destination](const std::string& result) { offer_to_open(result, destination); },
       .quiet = true},
      password);
}

}  // namespace ombrix
