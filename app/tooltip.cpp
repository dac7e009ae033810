/*
 * Gives a widget a hover window: <Enter> schedules the show command after a delay, while <Leave>
 * or a button press cancels it and destroys the window. The commands capture `this`, so the
 * Tooltip has to outlive the widget's bindings.
 */
#include "app/tooltip.h"

#include "app/tcl.h"

namespace ombrix {
namespace {

constexpr const char* window = ".tooltip";
constexpr int delay_milliseconds = 600;

}  // namespace

Tooltip::Tooltip(Tcl_Interp* interp, std::string widget, const std::string& name)
    : interp_(interp), widget_(std::move(widget)) {
  // The name suffix keeps each tooltip's commands apart. The window path is shared, so showing one
  // tooltip removes any other first.
  const std::string show_command = "::ombrix::show_tooltip_" + name;
  const std::string hide_command = "::ombrix::hide_tooltip_" + name;
  tcl::create_command(interp_, show_command, [this] { show(); });
  tcl::create_command(interp_, hide_command, [this, show_command] {
    // Cancels the show still pending from <Enter>, matched by its script text.
    tcl::call(interp_, {"after", "cancel", show_command});
    tcl::try_call(interp_, {"destroy", window});
  });
  tcl::call(interp_, {"bind", widget_, "<Enter>",
                      tcl::list({"after", delay_milliseconds, show_command})});
  tcl::call(interp_, {"bind", widget_, "<Leave>", hide_command});
  tcl::call(interp_, {"bind", widget_, "<ButtonPress>", hide_command});
}

void Tooltip::show() {
  tcl::try_call(interp_, {"destroy", window});
  if (text_.empty()) return;
  tcl::call(interp_, {"toplevel", window, "-background", "#52677f", "-borderwidth", 1});
  tcl::call(interp_, {"wm", "overrideredirect", window, 1});
  tcl::call(interp_, {"label", std::string(window) + ".text", "-text", text_, "-background",
                      "#fffff0", "-justify", "left", "-padx", 6, "-pady", 3, "-font",
                      "TkDefaultFont"});
  tcl::call(interp_, {"pack", std::string(window) + ".text"});
  const int x = std::stoi(tcl::to_utf8(tcl::call(interp_, {"winfo", "pointerx", "."}).get()));
  const int y = std::stoi(tcl::to_utf8(tcl::call(interp_, {"winfo", "pointery", "."}).get()));
  // The offsets place the window below and to the right of the pointer: a pointer at 400,300 gives
  // "+412+318".
  tcl::call(interp_, {"wm", "geometry", window, "+" + std::to_string(x + 12) + "+" +
                                                     std::to_string(y + 18)});
}

}  // namespace ombrix
