#include "app/ombrix.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

// Links are followed, as the context menu's paths may be links. What cannot be examined names
// nothing.
std::optional<FileInfo> examined(const std::string& path) {
  try {
    return file_info(path, true);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool names_existing_folder(const std::string& path) {
  const std::optional<FileInfo> info = examined(path);
  return info && info->is_folder();
}

bool names_existing_file(const std::string& path) {
  const std::optional<FileInfo> info = examined(path);
  return info && info->is_regular();
}

// The archive a command line names when nothing at all stands at that path: the operand of
// --extract, or a first argument that is no switch.
const std::string* missing_archive(const std::vector<std::string>& args) {
  const std::string* named = nullptr;
  if (args.size() >= 2 && args[0] == "--extract")
    named = &args[1];
  else if (!args[0].starts_with("--"))
    named = &args[0];
  if (named == nullptr) return nullptr;
  try {
    return file_info(*named, false) ? nullptr : named;
  } catch (const Failure&) {
    return nullptr;  // something is there, though it cannot be examined
  }
}

}  // namespace

// The first row whose whole condition holds is acted on; switches match exactly, in lower case.
void Ombrix::handle_command_line() {
  const std::vector<std::string>& args = arguments_;
  if (args.empty()) return;
  const bool has_second = args.size() >= 2;
  if (has_second && args[0] == "--zip-folder" && names_existing_folder(args[1])) {
    compress_folder_from_explorer(absolute_form(args[1]));
  } else if (has_second && args[0] == "--extract" && names_existing_file(args[1])) {
    open_archive(args[1], [this] { extract_to(std::nullopt); });
  } else if (has_second && args[0] == "--open-here" && names_existing_folder(args[1])) {
    set_status("Working folder: " + absolute_form(args[1]));
  } else if (names_existing_file(args[0])) {
    open_archive(args[0]);
  } else if (const std::string* missing = missing_archive(args); missing != nullptr) {
    // A file manager that hands over a name that is gone deserves more than silence.
    error_box("This archive was not found:\n" + absolute_form(*missing));
  }
}

}  // namespace ombrix
