#include "app/ombrix.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

const char* key_of(Place place) {
  switch (place) {
    case Place::open:
      return "open_folder";
    case Place::extract:
      return "extract_folder";
    case Place::save:
      return "save_folder";
  }
  return "";
}

bool is_folder(const std::string& path) {
  try {
    const std::optional<FileInfo> info = file_info(path, true);
    return info && info->is_folder();
  } catch (const Failure&) {
    return false;  // a place that cannot be examined is no place to start in
  }
}

}  // namespace

// Where the current archive lies, else where the user last was with this kind of dialog.
std::string Ombrix::dialog_folder(Place place) const {
  if (archive_ && is_folder(parent_folder(*archive_))) return parent_folder(*archive_);
  const std::optional<std::string> last = settings_.get(key_of(place));
  return last && is_folder(*last) ? *last : "";
}

void Ombrix::remember_folder(Place place, const std::string& folder) {
  if (!folder.empty()) settings_.set(key_of(place), absolute_form(folder));
}

}  // namespace ombrix
