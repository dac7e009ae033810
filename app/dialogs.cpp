#include "app/dialogs.h"

#include <algorithm>

#include "app/tcl.h"
#include "app/ombrix.h"

namespace ombrix::dialogs {
namespace {

// ARCHIVE_TYPES as a -filetypes list: {label {pattern pattern ...}} for each entry.
tcl::Obj archive_filetypes() {
  std::vector<tcl::Obj> types;
  for (const auto& [label, patterns] : ARCHIVE_TYPES) {
    std::vector<tcl::Obj> globs;
    for (std::size_t start = 0; start < patterns.size();) {
      std::size_t end = std::min(patterns.find(' ', start), patterns.size());
      globs.emplace_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    types.push_back(tcl::list({label, tcl::list(globs)}));
  }
  return tcl::list(types);
}

}  // namespace

std::string open_archive(Tcl_Interp* interp, const std::string& title) {
  return tcl::to_utf8(tcl::call(interp, {"tk_getOpenFile", "-parent", ".", "-title", title,
                                         "-filetypes", archive_filetypes()})
                          .get());
}

std::vector<std::string> open_files(Tcl_Interp* interp, const std::string& title) {
  std::vector<std::string> paths;
  tcl::Obj chosen =
      tcl::call(interp, {"tk_getOpenFile", "-parent", ".", "-multiple", 1, "-title", title});
  for (const tcl::Obj& path : tcl::elements(interp, chosen)) paths.push_back(tcl::to_utf8(path.get()));
  return paths;
}

std::string choose_folder(Tcl_Interp* interp, const std::string& title) {
  return tcl::to_utf8(
      tcl::call(interp, {"tk_chooseDirectory", "-parent", ".", "-title", title}).get());
}

std::string save(Tcl_Interp* interp, const std::string& title, const std::string& extension,
                 const std::string& type_name, const std::string& pattern) {
  return tcl::to_utf8(tcl::call(interp, {"tk_getSaveFile", "-parent", ".", "-title", title,
                                         "-defaultextension", extension, "-filetypes",
                                         tcl::list({tcl::list({type_name, tcl::list({pattern})})})})
                          .get());
}

}  // namespace ombrix::dialogs
