#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// What to do with bytes that are not valid in the output's encoding.
enum class InvalidBytes {
  replace,  // each invalid sequence becomes U+FFFD (the engine runner)
  drop_all  // the whole output counts as empty (the WinRAR runner)
};

// Decodes an engine's output from the locale's codeset (`codeset` as nl_langinfo(CODESET) names
// it, e.g. "UTF-8", "ISO-8859-1") to UTF-8, and turns CR LF and lone CR into LF. With
// InvalidBytes::drop_all, an output holding an invalid sequence gives std::nullopt.
std::optional<std::string> decode_output(std::string_view bytes, const std::string& codeset,
                                         InvalidBytes invalid);

// The codeset of the process's locale.
std::string locale_codeset();

}  // namespace ombrix
