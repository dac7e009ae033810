#include <windows.h>

#include "base/text.h"
#include "base/upper_case.h"
#include "base/win32.h"

namespace ombrix::text {

// msvcrt has no UTF-8 locale, and towupper in its "C" locale maps ASCII alone; the invariant
// locale of the system maps every script.
std::string upper_case(std::string_view utf8) {
  // Repaired first, so that broken bytes give the same U+FFFD as on the other systems.
  const std::wstring wide = widened(repaired_utf8(utf8));
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length,
                                 nullptr, 0, nullptr, nullptr, 0);
  std::wstring upper(static_cast<std::size_t>(size), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), size,
                nullptr, nullptr, 0);
  return narrowed(upper);
}

}  // namespace ombrix::text
