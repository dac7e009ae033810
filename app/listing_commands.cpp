#include "app/dialogs.h"
#include "app/ombrix.h"
#include "archive/formats.h"
#include "base/paths.h"

namespace ombrix {

void Ombrix::choose_archive() {
  std::string chosen = archive_dialog("Open archive");
  if (!chosen.empty()) open_archive(chosen);
}

std::string Ombrix::archive_dialog(const std::string& title) {
  std::string chosen = dialogs::open_archive(interp_, title, dialog_folder(Place::open));
  if (!chosen.empty()) remember_folder(Place::open, parent_folder(chosen));
  return chosen;
}

// The new archive is current, and the old rows gone, before the listing starts: a failed listing
// leaves the file named in the path line over an empty table. The listing runs as a job, so the
// window stays alive while a large archive is read; only the latest listing fills the table.
void Ombrix::open_archive(const std::string& path, std::function<void()> then) {
  archive_ = absolute_form(path);
  archive_password_.reset();
  set_path_line(*archive_);
  table_->show({});
  members_.clear();

  const int listing = ++listing_;
  auto listed = std::make_shared<std::vector<MemberRow>>();
  busy_with_password(
      "Opening archive…", *archive_,
      [path, listed](const Password& password, JobControl& control) {
        *listed = list_archive(path, password, control);
        return std::string();
      },
      {.on_success =
           [this, listing, listed, then](const std::string&) {
             if (listing != listing_) return;
             show_listing(std::move(*listed));
             if (then) then();
           },
       .quiet = true},
      std::nullopt);
}

// The table takes the keyboard focus, so that the arrow keys move through the new rows at once.
void Ombrix::show_listing(std::vector<MemberRow> listed) {
  for (const MemberRow& row : listed) members_.push_back(row.name);
  table_->show(std::move(listed));
  table_->take_focus();
  set_status(std::to_string(members_.size()) + " item(s)");
}

}  // namespace ombrix
