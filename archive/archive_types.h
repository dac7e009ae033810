#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace ombrix {

// The file-type filter list of the open dialogs: label, then patterns separated by blanks.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> ARCHIVE_TYPES{{
    {"All supported archives",
     "*.zip *.rar *.7z *.tar *.tgz *.tar.gz *.tbz2 *.tar.bz2 *.txz *.tar.xz *.gz *.bz2 *.xz"},
    {"All files", "*.*"},
}};

}  // namespace ombrix
