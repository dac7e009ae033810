/*
 * Sets the whole window's look once. It takes one font family from ui_font_family at sizes 10 and
 * 20, uses white backgrounds and the clam theme, and defines named ttk styles for the header,
 * sub-labels, buttons and the table. It also puts option-database fonts in place for Tk's message
 * dialogs and for entries.
 */
#include "app/ombrix.h"
#include "app/ui_font.h"

namespace ombrix {

void Ombrix::_style() {
  const std::string family = ui_font_family(interp_);
  const tcl::Obj font = tcl::list({family, 10});
  const tcl::Obj bold = tcl::list({family, 10, "bold"});
  const tcl::Obj header_font = tcl::list({family, 20, "bold"});
  const tcl::Obj blue = "#173f73";

  tcl::call(interp_, {".", "configure", "-background", "white"});
  // ttk::style configure applies to the theme in use, so the theme must be chosen before any style
  // is configured.
  tcl::call(interp_, {"ttk::style", "theme", "use", "clam"});
  auto configure = [this](std::initializer_list<tcl::Obj> words) {
    std::vector<tcl::Obj> command{"ttk::style", "configure"};
    command.insert(command.end(), words);
    tcl::call(interp_, command);
  };
  configure({"TFrame", "-background", "white"});
  // One family everywhere: labels, entries and message boxes too, not only what names a font.
  configure({"TLabel", "-background", "white", "-foreground", blue, "-font", font});
  // Option-database entries reach only widgets created afterwards, which is why this runs before
  // _ui in the constructor.
  tcl::call(interp_, {"option", "add", "*Dialog.msg.font", font});
  tcl::call(interp_, {"option", "add", "*Dialog.dtl.font", font});
  tcl::call(interp_, {"option", "add", "*Dialog.msg.wrapLength", "6i"});
  tcl::call(interp_, {"option", "add", "*TEntry.font", font});
  configure({"Header.TFrame", "-background", "white"});
  configure({"Header.TLabel", "-background", "white", "-foreground", blue, "-font", header_font});
  configure({"Sub.TLabel", "-background", "white", "-foreground", "#52677f", "-font", font});
  // The padding is 12 horizontally and 8 vertically.
  configure({"TButton", "-font", font, "-padding", tcl::list({12, 8})});
  configure({"Primary.TButton", "-background", "#1976d2", "-foreground", "white"});
  // While the pointer is over it, the primary button turns a darker blue.
  tcl::call(interp_, {"ttk::style", "map", "Primary.TButton", "-background",
                      tcl::list({"active", "#125ca6"})});
  configure({"Treeview", "-background", "white", "-font", font, "-rowheight", 27,
             "-fieldbackground", "white"});
  configure({"Treeview.Heading", "-font", bold});
  // The table shows when it has the keyboard: its border turns the product's blue.
  tcl::call(interp_, {"ttk::style", "map", "Treeview", "-bordercolor", tcl::list({"focus", "#1976d2"}),
                      "-lightcolor", tcl::list({"focus", "#1976d2"}), "-darkcolor",
                      tcl::list({"focus", "#1976d2"})});
}

}  // namespace ombrix
