#include <windows.h>

#include <cstdlib>

#include "base/failure.h"
#include "base/text.h"
#include "base/win32.h"
#include "engine/codeset_conversion.h"

namespace ombrix {
namespace {

// The code page a codeset names: "CP1252" and the like, and the common names besides.
// A name the system has no code page for fails as the conversion calls would.
UINT code_page_of(const std::string& codeset) {
  const std::string lower = text::ascii_lower(codeset);
  UINT code_page = 0;
  if (lower.starts_with("cp"))
    code_page = static_cast<UINT>(std::strtoul(lower.c_str() + 2, nullptr, 10));
  else if (lower == "iso-8859-1" || lower == "latin1")
    code_page = 28591;
  else if (lower == "shift_jis")
    code_page = 932;
  else if (lower == "gb18030")
    code_page = 54936;
  if (code_page == 0 || !IsValidCodePage(code_page))
    throw windows_failure(ERROR_INVALID_PARAMETER, codeset);
  return code_page;
}

// The length of the character that starts at `at`, if one does (up to four bytes, as GB18030's).
int character_length(UINT code_page, std::string_view bytes, std::size_t at) {
  for (int length = 1; length <= 4 && at + static_cast<std::size_t>(length) <= bytes.size(); ++length) {
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data() + at, length, nullptr, 0) > 0)
      return length;
  }
  return 0;
}

}  // namespace

namespace detail {

std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& codeset,
                                           InvalidBytes invalid) {
  const UINT code_page = code_page_of(codeset);
  std::string converted;
  // Character by character, so that each sequence that is not valid gives one U+FFFD.
  for (std::size_t at = 0; at < bytes.size();) {
    const int length = character_length(code_page, bytes, at);
    if (length == 0) {
      if (invalid == InvalidBytes::drop_all) return std::nullopt;
      text::append_utf8(converted, 0xFFFD);
      ++at;
      continue;
    }
    wchar_t wide[4];
    const int count = MultiByteToWideChar(code_page, 0, bytes.data() + at, length, wide, 4);
    converted += narrowed(std::wstring_view(wide, static_cast<std::size_t>(count)));
    at += static_cast<std::size_t>(length);
  }
  return converted;
}

}  // namespace detail

// The ANSI code page, which console programs such as 7-Zip and WinRAR write in.
std::string locale_codeset() { return "CP" + std::to_string(GetACP()); }

}  // namespace ombrix
