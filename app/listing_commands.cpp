#include "app/dialogs.h"
#include "app/ombrix.h"
#include "archive/formats.h"
#include "base/paths.h"

namespace ombrix {

void Ombrix::choose_archive() {
  std::string chosen = dialogs::open_archive(interp_, "Open archive");
  if (!chosen.empty()) open_archive(chosen);
}

// The new archive is current, and the old rows gone, before the listing can fail: a failed
// listing leaves the file named in the path line over an empty table.
void Ombrix::open_archive(const std::string& path) {
  archive_ = absolute_form(path);
  tcl::set_var(interp_, path_var_, *archive_);
  replace_rows({});
  members_.clear();

  std::vector<MemberRow> listed = list_archive(path);
  std::vector<tcl::Obj> rows;
  rows.reserve(listed.size());
  for (MemberRow& row : listed) {
    rows.push_back(tcl::list({row.name, row.size, row.packed, row.type}));
    members_.push_back(std::move(row.name));
  }
  replace_rows(rows);
  set_status(std::to_string(members_.size()) + " item(s)");
}

}  // namespace ombrix
