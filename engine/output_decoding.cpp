/*
 * Turns an engine's raw output into UTF-8 text with LF line ends. UTF-8 codesets are checked or
 * repaired in place, and every other codeset goes through detail::convert_to_utf8. A nullopt from
 * either step passes straight through, and only a decoded text reaches line-end unification.
 */
#include "engine/output_decoding.h"

#include "base/text.h"
#include "engine/codeset_conversion.h"

namespace ombrix {
namespace {

// "UTF-8" in its spellings, and the code page Windows gives it.
bool is_utf8_name(const std::string& codeset) {
  // Dashes and underscores are dropped, so "UTF-8", "utf_8" and "CP65001" reduce to "utf8" or
  // "cp65001".
  std::string bare;
  for (char c : text::ascii_lower(codeset)) {
    if (c != '-' && c != '_') bare += c;
  }
  return bare == "utf8" || bare == "cp65001";
}

std::optional<std::string> validate_utf8(std::string_view bytes, InvalidBytes invalid) {
  // Under drop_all a single invalid byte rejects the whole output; otherwise the bytes are
  // repaired.
  if (invalid == InvalidBytes::drop_all && !text::is_valid_utf8(bytes)) return std::nullopt;
  return text::repaired_utf8(bytes);
}

std::string unify_line_ends(const std::string& text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      unified += text[i];
    } else {
      unified += '\n';
      // A CR followed by an LF consumes both, so "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return unified;
}

}  // namespace

std::optional<std::string> decode_output(std::string_view bytes, const std::string& codeset,
                                         InvalidBytes invalid) {
  std::optional<std::string> decoded = is_utf8_name(codeset)
                                           ? validate_utf8(bytes, invalid)
                                           : detail::convert_to_utf8(bytes, codeset, invalid);
  if (!decoded) return std::nullopt;
  return unify_line_ends(*decoded);
}

}  // namespace ombrix
