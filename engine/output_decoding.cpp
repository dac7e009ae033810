#include "engine/output_decoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <memory>
#include <type_traits>

#include "base/failure.h"
#include "base/text.h"

namespace ombrix {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct IconvCloser {
  void operator()(std::remove_pointer_t<iconv_t>* cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

bool is_utf8_name(const std::string& codeset) {
  std::string bare;
  for (char c : text::ascii_lower(codeset)) {
    if (c != '-' && c != '_') bare += c;
  }
  return bare == "utf8";
}

std::optional<std::string> validate_utf8(std::string_view bytes, InvalidBytes invalid) {
  if (invalid == InvalidBytes::drop_all && !text::is_valid_utf8(bytes)) return std::nullopt;
  return text::repaired_utf8(bytes);
}

std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& codeset,
                                           InvalidBytes invalid) {
  iconv_t opened = iconv_open("UTF-8", codeset.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) throw system_failure(errno, codeset);
  IconvHandle cd(opened);
  std::string converted;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char buffer[16384];
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(cd.get(), &in, &in_left, &out, &out_left);
    converted.append(buffer, static_cast<std::size_t>(out - buffer));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: a byte that starts no valid sequence; EINVAL: a sequence cut off by the end.
    if (invalid == InvalidBytes::drop_all) return std::nullopt;
    text::append_utf8(converted, kReplacement);
    if (errno == EINVAL) break;
    ++in;
    --in_left;
  }
  return converted;
}

std::string unify_line_ends(const std::string& text) {
  std::string unified;
  unified.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      unified += text[i];
    } else {
      unified += '\n';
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
                                           : convert_to_utf8(bytes, codeset, invalid);
  if (!decoded) return std::nullopt;
  return unify_line_ends(*decoded);
}

std::string locale_codeset() { return nl_langinfo(CODESET); }

}  // namespace ombrix
