#pragma once

#include <tcl.h>

#include <string>
#include <vector>

// Tk's standard dialogs, called by name so the platform's native ones are used where they exist.
// Each starts in `folder` when it is not empty, and gives "" (or no paths) when cancelled.
namespace ombrix::dialogs {

// An open dialog for one archive, with the ARCHIVE_TYPES filters.
std::string open_archive(Tcl_Interp* interp, const std::string& title, const std::string& folder);

// An open dialog for several files, without filters.
std::vector<std::string> open_files(Tcl_Interp* interp, const std::string& title,
                                    const std::string& folder);

std::string choose_folder(Tcl_Interp* interp, const std::string& title,
                          const std::string& folder);

// A save dialog with one file type; it asks itself before an existing file is replaced.
std::string save(Tcl_Interp* interp, const std::string& title, const std::string& extension,
                 const std::string& type_name, const std::string& pattern,
                 const std::string& folder);

}  // namespace ombrix::dialogs
