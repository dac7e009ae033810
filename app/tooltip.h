#pragma once

#include <tcl.h>

#include <string>

namespace ombrix {

// A small window with a text that appears when the pointer rests on a widget and goes when it
// leaves. An empty text shows nothing.
class Tooltip {
 public:
  // `name` makes the Tcl commands of this tooltip unique.
  Tooltip(Tcl_Interp* interp, std::string widget, const std::string& name);

  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }

 private:
  void show();

  Tcl_Interp* interp_;
  std::string widget_;
  std::string text_;
};

}  // namespace ombrix
