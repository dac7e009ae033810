#include <array>

#include "app/ombrix.h"

namespace ombrix {
namespace {

constexpr const char* filter_entry = ".info.filter.entry";

struct Shortcut {
  const char* key;  // bound with Control, in lower and upper case (Caps Lock)
  const char* command;
};

// The toolbar's own commands, reached from the keyboard.
constexpr std::array<Shortcut, 3> toolbar_shortcuts{{
    {"o", "::ombrix::choose_archive"},
    {"e", "::ombrix::extract_all"},
    {"t", "::ombrix::test_archive"},
}};

}  // namespace

// Bound on the main window, so that they work wherever its focus is; the masked question and
// the dialogs are windows of their own and keep their keys.
void Ombrix::bind_shortcuts() {
  for (const Shortcut& shortcut : toolbar_shortcuts) {
    for (const std::string key : {std::string(shortcut.key), std::string(1, shortcut.key[0] - 32)})
      tcl::call(interp_, {"bind", ".", "<Control-" + key + ">", shortcut.command});
  }
  // Each takes the widget the key went to (%W), which is where the focus is when the key came.
  using Words = std::vector<std::string>;
  tcl::create_command(interp_, "::ombrix::select_all_rows", [this](const Words& words) {
    if (words.at(0) != filter_entry) table_->select_all();
    return std::string();
  });
  tcl::create_command(interp_, "::ombrix::find", [this] {
    tcl::call(interp_, {"focus", filter_entry});
    tcl::call(interp_, {filter_entry, "selection", "range", 0, "end"});
  });
  tcl::create_command(interp_, "::ombrix::clear_filter", [this] {
    tcl::set_var(interp_, "::ombrix::filter", "");
  });
  // Enter in the filter goes on to the table; anywhere else it extracts the selection.
  tcl::create_command(interp_, "::ombrix::enter", [this](const Words& words) {
    if (words.at(0) == filter_entry)
      table_->take_focus();
    else
      guarded([this] { extract_selected(); });
    return std::string();
  });
  for (const char* key : {"a", "A"})
    tcl::call(interp_, {"bind", ".", std::string("<Control-") + key + ">", "::ombrix::select_all_rows %W"});
  for (const char* key : {"f", "F"})
    tcl::call(interp_, {"bind", ".", std::string("<Control-") + key + ">", "::ombrix::find"});
  tcl::call(interp_, {"bind", ".", "<Escape>", "::ombrix::clear_filter"});
  tcl::call(interp_, {"bind", ".", "<Return>", "::ombrix::enter %W"});
  tcl::call(interp_, {"bind", ".", "<KP_Enter>", "::ombrix::enter %W"});
}

}  // namespace ombrix
