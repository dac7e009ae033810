#include <cstdlib>

#include "base/environment.h"
#include "base/win32.h"

namespace ombrix {

// The wide environment: the narrow one holds the ANSI code page's form, which loses names.
std::optional<std::string> environment_value(const std::string& name) {
  if (const wchar_t* value = _wgetenv(widened(name).c_str())) return narrowed(value);
  return std::nullopt;
}

}  // namespace ombrix
