#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// The upper-cased text after the last dot of a name's last component (leading dots ignored),
// or empty: "photo.jpeg" -> "JPEG", "backup.tar.gz" -> "GZ", "Makefile" and ".profile" -> "".
std::string suffix_text(std::string_view name);

// The Type column of a member that is not known to be a folder: its suffix text, else
// `fallback` ("File", or "Folder" for an engine's name-only listing).
std::string suffix_text_or(std::string_view name, const char* fallback);

}  // namespace ombrix
