#include "app/fitted_label.h"

#include <algorithm>

#include "base/text.h"

namespace ombrix {
namespace {

std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Makes the label and gives its name on, so that the tooltip can bind to it.
std::string made_label(Tcl_Interp* interp, std::string widget, const std::string& style,
                       const tcl::Obj& font) {
  tcl::call(interp, {"ttk::label", widget, "-style", style, "-font", font, "-width", 1});
  return widget;
}

}  // namespace

FittedLabel::FittedLabel(Tcl_Interp* interp, std::string widget, const std::string& style,
                         tcl::Obj font, const std::string& name)
    : interp_(interp),
      widget_(made_label(interp, std::move(widget), style, font)),
      font_(std::move(font)),
      tooltip_(interp, widget_, name) {
  const std::string fit_command = "::ombrix::fit_" + name;
  tcl::create_command(interp_, fit_command, [this] { fit(); });
  tcl::call(interp_, {"bind", widget_, "<Configure>", fit_command});
}

void FittedLabel::set_text(std::string text) {
  text_ = std::move(text);
  fit();
}

int FittedLabel::measure(const std::string& text) const {
  return std::stoi(tcl::to_utf8(tcl::call(interp_, {"font", "measure", font_, text}).get()));
}

// The longest middle-shortened form that fits, found by halving: a few measurements a change.
void FittedLabel::fit() {
  const std::string line = one_line(text_);
  // The label's own border and padding take a few pixels of its width.
  const int width =
      std::stoi(tcl::to_utf8(tcl::call(interp_, {"winfo", "width", widget_}).get())) - 4;
  std::string shown = line;
  if (width > 0 && measure(line) > width) {
    std::size_t fits = 1;
    std::size_t too_long = text::code_point_count(line);
    while (fits + 1 < too_long) {
      const std::size_t middle = (fits + too_long) / 2;
      if (measure(text::middle_shortened(line, middle)) <= width)
        fits = middle;
      else
        too_long = middle;
    }
    shown = text::middle_shortened(line, fits);
  }
  tcl::call(interp_, {widget_, "configure", "-text", shown});
  tooltip_.set_text(shown == text_ ? "" : text_);
}

std::string FittedLabel::shown() const {
  return tcl::to_utf8(tcl::call(interp_, {widget_, "cget", "-text"}).get());
}

}  // namespace ombrix
