#pragma once

#include <string>
#include <string_view>

namespace ombrix::text {

// The UTF-8 text with every letter upper-cased by Unicode's simple case mapping, the same
// whatever the process's locale ("crème" -> "CRÈME"). Each invalid sequence becomes U+FFFD.
std::string upper_case(std::string_view utf8);

}  // namespace ombrix::text
