#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/output_decoding.h"

// The system's own conversion between a codeset and UTF-8: iconv on POSIX systems, the code page
// functions on Windows.
namespace ombrix::detail {

// `bytes` in the codeset `codeset` (not UTF-8) as UTF-8; each sequence that is not valid there
// becomes U+FFFD, or with InvalidBytes::drop_all the whole output is nothing. Throws Failure
// when the codeset is unknown.
std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& codeset,
                                           InvalidBytes invalid);

}  // namespace ombrix::detail
