#include <cwctype>

#include "base/text.h"
#include "base/upper_case.h"

namespace ombrix::text {

// towupper maps by the locale's character type, which set_up_process makes UTF-8: the whole
// of Unicode.
std::string upper_case(std::string_view utf8) {
  std::string upper;
  upper.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();)
    append_utf8(upper, static_cast<char32_t>(
                           std::towupper(static_cast<wint_t>(next_code_point(utf8, pos)))));
  return upper;
}

}  // namespace ombrix::text
