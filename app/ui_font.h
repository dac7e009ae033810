#pragma once

#include <tcl.h>

#include <string>

namespace ombrix {

// The window's font family: "Segoe UI" where installed, else the closest sans family present.
// Asks Tk for the installed families once per process.
const std::string& ui_font_family(Tcl_Interp* interp);

}  // namespace ombrix
