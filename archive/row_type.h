#pragma once

#include <string>
#include <string_view>

#include "archive/suffix_text.h"

namespace ombrix {

// The Type column for a member that is not a folder: its suffix text, else `fallback`.
inline std::string suffix_or(std::string_view name, const char* fallback) {
  std::string suffix = suffix_text(name);
  return suffix.empty() ? std::string(fallback) : suffix;
}

}  // namespace ombrix
