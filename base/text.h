#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Unicode-aware helpers over UTF-8 text: engine output and member names are UTF-8 throughout.
namespace ombrix::text {

// Decodes the code point at `pos` and advances `pos` past it. An invalid or truncated sequence
// yields U+FFFD and advances past its longest well-formed start (at least one byte), so each
// broken sequence gives one U+FFFD.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);

// How many code points the text has (each broken sequence counting as one).
std::size_t code_point_count(std::string_view utf8);

// The first `count` code points of the text (all of it when it has fewer).
std::string first_code_points(std::string_view utf8, std::size_t count);

// The text when it has at most `longest` code points, else its start and end around "…", so
// that it has exactly `longest`: "photos/2024/…/IMG_0042.jpg".
std::string middle_shortened(std::string_view utf8, std::size_t longest);

// The text with every word (a run without blanks or line breaks) longer than `width` code points
// broken into lines after a path separator, each at most `width` long (a word without separators
// at `width`): a message box wraps at blanks by itself, but would cut a long path anywhere.
std::string long_words_broken(std::string_view utf8, std::size_t width);

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// White space as Unicode defines it (the set that trimming and field splitting use).
bool is_space(char32_t cp);

// Strips Unicode white space from both ends.
std::string_view trim(std::string_view utf8);

// Splits at every line boundary: LF, CR LF, lone CR, VT, FF, FS, GS, RS, NEL, U+2028, U+2029.
// A trailing boundary does not start an extra, empty line.
std::vector<std::string_view> split_lines(std::string_view utf8);

// Lower-cases the ASCII letters only, as file-name comparisons here need.
std::string ascii_lower(std::string_view s);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text: unchanged when well-formed, else each invalid sequence as U+FFFD.
std::string repaired_utf8(std::string_view bytes);

// The text with its control characters written C-style, so that it shows as one line of plain
// text: "\\" for a backslash, "\n", "\r", "\t", "\xHH" for the other C0 controls and DEL,
// "\u0085" and the like for the C1 controls.
std::string escaped_control_characters(std::string_view utf8);

}  // namespace ombrix::text
