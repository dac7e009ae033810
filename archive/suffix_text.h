#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The upper-cased text after the last dot of a name's last component (leading dots ignored),
// or empty: "photo.jpeg" -> "JPEG", "backup.tar.gz" -> "GZ", "Makefile" and ".profile" -> "".
std::string suffix_text(std::string_view name);

}  // namespace ombrix
