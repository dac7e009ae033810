/*
 * Handles UTF-8 text by code points. decode_at reads one well-formed sequence, or the longest bad
 * start of one. Most functions walk strings through next_code_point, so invalid bytes become
 * U+FFFD and are counted, shortened and escaped like any other character. trim and split_lines
 * return views into the input, valid only while the input lives.
 */
#include "base/text.h"

namespace ombrix::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp;
  std::size_t length;  // bytes taken; for an invalid sequence, its longest well-formed start
  bool valid;
};

// Reads one sequence by the table of well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
Decoded decode_at(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t continuation_count = 0;
  char32_t cp = 0;
  // low and high bound the next continuation byte: some leads narrow the first one, and the loop
  // widens it back afterwards.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_count = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_count = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_count = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // A byte from 80 to C1 or from F5 to FF never starts a sequence, so it gives one replacement
    // on its own.
    return {kReplacement, 1, false};
  }

  std::size_t length = 1;
  for (; length <= continuation_count; ++length) {
    // The sequence is cut short by the end of input: a trailing "\xE2\x82" gives length 2, so one
    // replacement covers both bytes.
    if (pos + length >= s.size()) return {kReplacement, length, false};
    const unsigned char b = byte(pos + length);
    // An out-of-range byte is not taken; the next decode starts on it and reports it separately.
    if (b < low || b > high) return {kReplacement, length, false};
    cp = (cp << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {cp, length, true};
}

bool is_line_boundary(char32_t cp) {
  switch (cp) {
    case U'\n':
    case U'\r':
    case U'\v':
    case U'\f':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

}  // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& pos) {
  const Decoded decoded = decode_at(utf8, pos);
  pos += decoded.length;
  return decoded.cp;
}

std::size_t code_point_count(std::string_view utf8) {
  std::size_t count = 0;
  // Each invalid sequence counts as one code point, matching the single replacement it prints as.
  for (std::size_t pos = 0; pos < utf8.size(); ++count) next_code_point(utf8, pos);
  return count;
}

std::string first_code_points(std::string_view utf8, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < utf8.size(); ++taken)
    next_code_point(utf8, end);
  return std::string(utf8.substr(0, end));
}

std::string middle_shortened(std::string_view utf8, std::size_t longest) {
  std::vector<std::size_t> starts;  // where each code point begins
  for (std::size_t pos = 0; pos < utf8.size();) {
    starts.push_back(pos);
    next_code_point(utf8, pos);
  }
  // For example, "abcdefgh" with longest 5 gives a head of 2 and a tail of 2, so the result is
  // "ab…gh": five code points, counting the ellipsis.
  if (starts.size() <= longest || longest == 0) return std::string(utf8);
  const std::size_t head = (longest - 1) / 2;
  const std::size_t tail = longest - 1 - head;
  return std::string(utf8.substr(0, starts[head])) + "\u2026" +
         std::string(utf8.substr(starts[starts.size() - tail]));
}

std::string long_words_broken(std::string_view utf8, std::size_t width) {
  std::string broken;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // A word, then the blanks or line breaks after it, which stay as they are.
    std::size_t end = pos;
    while (end < utf8.size() && utf8[end] != ' ' && utf8[end] != '\n') ++end;
    std::string_view word = utf8.substr(pos, end - pos);
    while (code_point_count(word) > width) {
      std::size_t at = 0;
      std::size_t cut = 0;
      for (std::size_t taken = 0; taken < width; ++taken) {
        const char32_t cp = next_code_point(word, at);
        // The cut falls just after the last slash or backslash within the first width code points,
        // so the separator stays on the line it ends. With width 4, "ab/cdefg" breaks as "ab/",
        // "cdef" and "g".
        if (cp == U'/' || cp == U'\\') cut = at;
      }
      // With no separator in reach, the word breaks hard after width code points.
      if (cut == 0) cut = at;
      broken.append(word.substr(0, cut));
      broken += '\n';
      word.remove_prefix(cut);
    }
    broken.append(word);
    pos = end;
    while (pos < utf8.size() && (utf8[pos] == ' ' || utf8[pos] == '\n')) broken += utf8[pos++];
  }
  return broken;
}

void append_utf8(std::string& out, char32_t cp) {
  // Values above U+10FFFF and surrogates are written as U+FFFD, so the output stays well-formed.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_space(char32_t cp) {
  if ((cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20)) return true;
  if (cp >= 0x2000 && cp <= 0x200A) return true;
  switch (cp) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim(std::string_view utf8) {
  // begin starts at size to mean that no non-blank has been seen yet; end marks just past the last
  // non-blank. An input of only blanks therefore gives an empty view.
  std::size_t begin = utf8.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    if (!is_space(next_code_point(utf8, pos))) {
      if (begin == utf8.size()) begin = start;
      end = pos;
    }
  }
  return begin < end ? utf8.substr(begin, end - begin) : std::string_view();
}

std::vector<std::string_view> split_lines(std::string_view utf8) {
  std::vector<std::string_view> lines;
  std::size_t line_start = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t boundary_start = pos;
    const char32_t cp = next_code_point(utf8, pos);
    if (!is_line_boundary(cp)) continue;
    // CR LF counts as one break. "a\r\nb\n" gives "a" and "b", with no empty last line because
    // nothing follows the final break; "a\n\nb" keeps its empty middle line.
    if (cp == U'\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
    lines.push_back(utf8.substr(line_start, boundary_start - line_start));
    line_start = pos;
  }
  if (line_start < utf8.size()) lines.push_back(utf8.substr(line_start));
  return lines;
}

std::string ascii_lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Decoded decoded = decode_at(bytes, pos);
    if (!decoded.valid) return false;
    pos += decoded.length;
  }
  return true;
}

std::string repaired_utf8(std::string_view bytes) {
  // Valid input is copied as it is; otherwise each bad sequence becomes one U+FFFD.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string repaired;
  repaired.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) append_utf8(repaired, next_code_point(bytes, pos));
  return repaired;
}

std::string escaped_control_characters(std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(utf8, pos);
    // The backslash is doubled so that an escape in the output can be told from a backslash in the
    // text.
    if (cp == U'\\') {
      escaped += "\\\\";
    } else if (cp == U'\n') {
      escaped += "\\n";
    } else if (cp == U'\r') {
      escaped += "\\r";
    } else if (cp == U'\t') {
      escaped += "\\t";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      escaped += cp < 0x80 ? "\\x" : "\\u00";
      escaped += hex[cp >> 4];
      escaped += hex[cp & 0xF];
    } else {
      escaped.append(utf8.substr(start, pos - start));
    }
  }
  return escaped;
}

}  // namespace ombrix::text
