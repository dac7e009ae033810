#pragma once

#include <tcl.h>

#include <string>

#include "app/tcl.h"
#include "app/tooltip.h"

namespace ombrix {

// A one-line label that takes the width it is given and never asks for more: a text too long
// for it is shortened in the middle with "…", where a path keeps its start and its file name,
// and shows whole in a tooltip. Line breaks show as blanks, so the label keeps one height.
class FittedLabel {
 public:
  // Makes the ttk::label `widget` with `style` and `font`; the caller packs it.
  FittedLabel(Tcl_Interp* interp, std::string widget, const std::string& style, tcl::Obj font,
              const std::string& name);

  void set_text(std::string text);
  // Fits the text to the label's present width (after the window changed size).
  void fit();

  const std::string& widget() const { return widget_; }
  // What the label shows now.
  std::string shown() const;
  const Tooltip& tooltip() const { return tooltip_; }

 private:
  int measure(const std::string& text) const;

  Tcl_Interp* interp_;
  std::string widget_;
  tcl::Obj font_;
  std::string text_;
  Tooltip tooltip_;
};

}  // namespace ombrix
