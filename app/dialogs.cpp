/*
 * Builds Tk dialog commands as Tcl word lists and turns their results back into UTF-8 strings.
 * Every dialog goes through shown, which makes it a child of the main window "." and adds
 * -initialdir only for a non-empty folder. open_archive and save add -filetypes lists in Tk's
 * {label {pattern ...}} form.
 */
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
    // Patterns are separated by single spaces; find gives npos after the last one, which min
    // clamps to the size. For "*.zip *.7z" this gives "*.zip" from 0 to 5, then "*.7z" from 6 to
    // 10, and start becomes 11, ending the loop. An empty pattern string gives no globs.
    for (std::size_t start = 0; start < patterns.size();) {
      std::size_t end = std::min(patterns.find(' ', start), patterns.size());
      globs.emplace_back(patterns.substr(start, end - start));
      start = end + 1;
    }
    types.push_back(tcl::list({label, tcl::list(globs)}));
  }
  return tcl::list(types);
}

// Calls the dialog `command` with `options`, and -initialdir when a folder is given.
tcl::Obj shown(Tcl_Interp* interp, const char* command, std::vector<tcl::Obj> options,
               const std::string& folder) {
  // "-parent ." puts the dialog over the main window.
  std::vector<tcl::Obj> words{command, "-parent", "."};
  words.insert(words.end(), options.begin(), options.end());
  if (!folder.empty()) {
    words.emplace_back("-initialdir");
    words.emplace_back(folder);
  }
  return tcl::call(interp, words);
}

}  // namespace

std::string open_archive(Tcl_Interp* interp, const std::string& title, const std::string& folder) {
  return tcl::to_utf8(
      shown(interp, "tk_getOpenFile", {"-title", title, "-filetypes", archive_filetypes()}, folder)
          .get());
}

std::vector<std::string> open_files(Tcl_Interp* interp, const std::string& title,
                                    const std::string& folder) {
  std::vector<std::string> paths;
  // With -multiple the result is a Tcl list, split into its elements; a cancel gives an empty list
  // and so no paths.
  tcl::Obj chosen = shown(interp, "tk_getOpenFile", {"-multiple", 1, "-title", title}, folder);
  for (const tcl::Obj& path : tcl::elements(interp, chosen)) paths.push_back(tcl::to_utf8(path.get()));
  return paths;
}

std::string choose_folder(Tcl_Interp* interp, const std::string& title,
                          const std::string& folder) {
  return tcl::to_utf8(shown(interp, "tk_chooseDirectory", {"-title", title}, folder).get());
}

std::string save(Tcl_Interp* interp, const std::string& title, const std::string& extension,
                 const std::string& type_name, const std::string& pattern,
                 const std::string& folder) {
  // The single file type is nested as {{type_name {pattern}}}, the list of one entry that
  // -filetypes expects.
  return tcl::to_utf8(
      shown(interp, "tk_getSaveFile",
            {"-title", title, "-defaultextension", extension, "-filetypes",
             tcl::list({tcl::list({type_name, tcl::list({pattern})})})},
            folder)
          .get());
}

}  // namespace ombrix::dialogs
