#include "app/ui_font.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/tcl.h"

namespace ombrix {

const std::string& ui_font_family(Tcl_Interp* interp) {
  static const std::string family = [interp] {
    std::vector<std::string> installed;
    for (const tcl::Obj& name : tcl::elements(interp, tcl::call(interp, {"font", "families"})))
      installed.push_back(tcl::to_utf8(name.get()));
    // After Segoe UI, families of Arial's widths: wider ones such as DejaVu Sans push the
    // eighth toolbar button out of the 1040-pixel window.
    constexpr std::array preferred{"Segoe UI", "Liberation Sans", "Arimo", "Nimbus Sans", "Arial"};
    for (const char* candidate : preferred)
      if (std::find(installed.begin(), installed.end(), candidate) != installed.end())
        return std::string(candidate);
    return std::string("Helvetica");  // Tk maps this name to a sans font on every system
  }();
  return family;
}

}  // namespace ombrix
