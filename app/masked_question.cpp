#include "app/ombrix.h"
#include "app/tcl.h"

namespace ombrix {

// A small modal dialog: the prompt above an entry that shows "*" for each character, then OK
// (the default, also Return) and Cancel (also Escape and the close button).
std::optional<std::string> Ombrix::masked_question(const std::string& prompt) {
  const std::string dialog = ".masked";
  const std::string answer = "::ombrix::masked_answer";
  const std::string frame = dialog + ".body";
  const std::string entry = frame + ".entry";
  const std::string ok = frame + ".buttons.ok";
  const std::string cancel = frame + ".buttons.cancel";
  const std::string set_ok = "set " + answer + " ok";
  const std::string set_cancel = "set " + answer + " cancel";

  tcl::try_call(interp_, {"destroy", dialog});
  tcl::set_var(interp_, answer, "");
  tcl::call(interp_, {"toplevel", dialog, "-background", "white"});
  tcl::call(interp_, {"wm", "title", dialog, APP_NAME});
  tcl::call(interp_, {"wm", "transient", dialog, "."});
  tcl::call(interp_, {"wm", "resizable", dialog, 0, 0});
  tcl::call(interp_, {"wm", "protocol", dialog, "WM_DELETE_WINDOW", set_cancel});
  tcl::call(interp_, {"ttk::frame", frame, "-padding", 16});
  tcl::call(interp_, {"pack", frame, "-fill", "both", "-expand", 1});
  tcl::call(interp_, {"ttk::label", frame + ".prompt", "-text", prompt, "-justify", "left"});
  tcl::call(interp_, {"pack", frame + ".prompt", "-anchor", "w"});
  tcl::call(interp_, {"ttk::entry", entry, "-show", "*", "-width", 36});
  tcl::call(interp_, {"pack", entry, "-fill", "x", "-pady", tcl::list({6, 12})});
  tcl::call(interp_, {"ttk::frame", frame + ".buttons"});
  tcl::call(interp_, {"pack", frame + ".buttons", "-anchor", "e"});
  tcl::call(interp_, {"ttk::button", ok, "-text", "OK", "-default", "active", "-command", set_ok});
  tcl::call(interp_, {"ttk::button", cancel, "-text", "Cancel", "-command", set_cancel});
  tcl::call(interp_, {"pack", ok, cancel, "-side", "left", "-padx", tcl::list({6, 0})});
  tcl::call(interp_, {"bind", dialog, "<Return>", set_ok});
  tcl::call(interp_, {"bind", dialog, "<Escape>", set_cancel});
  // Closing the main window destroys the dialog too; that must end the wait as a Cancel.
  tcl::call(interp_, {"bind", dialog, "<Destroy>",
                      "if {$" + answer + " eq {}} {" + set_cancel + "}"});
  tcl::call(interp_, {"::tk::PlaceWindow", dialog, "widget", "."});
  // Modal as Tk's own dialogs are: a grab on the dialog, the focus in the entry, both given
  // back afterwards.
  tcl::call(interp_, {"::tk::SetFocusGrab", dialog, entry});
  tcl::call(interp_, {"vwait", answer});
  std::optional<std::string> typed;
  if (tcl::get_var(interp_, answer) == "ok")
    typed = tcl::to_utf8(tcl::call(interp_, {entry, "get"}).get());
  tcl::try_call(interp_, {"::tk::RestoreFocusGrab", dialog, entry, "destroy"});
  return typed;
}

}  // namespace ombrix
