/*
 * Tests the UTF-8 helpers of ombrix::text: decoding with next_code_point, encoding with
 * append_utf8, Unicode white space, trimming, line splitting, ASCII lowering, validation, middle
 * shortening and breaking long words. Most tests run a table of cases in a loop and stream the
 * case's label or input into any failure message. The last two tests stand outside the anonymous
 * namespace.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix::text {
namespace {

// U+FFFD, which decoding gives for broken input and encoding gives for values that are no code
// point.
constexpr char32_t kFffd = 0xFFFD;

std::vector<char32_t> code_points(std::string_view utf8) {
  std::vector<char32_t> decoded;
  // Relies on next_code_point moving pos forward on every call, broken input included; otherwise
  // this loop never ends.
  for (std::size_t pos = 0; pos < utf8.size();) decoded.push_back(next_code_point(utf8, pos));
  return decoded;
}

TEST(TextTest, NextCodePointDecodesWellFormedSequencesAndReplacesEachBrokenOne) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> expected;
    const char* why;
  };
  // A broken sequence yields one replacement for a valid-looking prefix cut short, e.g. E2 82, but
  // one per byte once a byte cannot continue it, e.g. three for the overlong E0 80 AF or the
  // surrogate ED A0 80. Whatever cut the sequence short is decoded afresh.
  const std::vector<Case> cases = {
      {"a", {U'a'}, "ASCII"},
      {"\xC3\xA9", {0xE9}, "two bytes"},
      {"\xE2\x82\xAC", {0x20AC}, "three bytes"},
      {"\xF0\x9F\x98\x80", {0x1F600}, "four bytes"},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}, "the last code point"},
      {"\xEF\xBF\xBD", {kFffd}, "a genuine U+FFFD"},
      {"\x80", {kFffd}, "a lone continuation byte"},
      {"\xFF", {kFffd}, "a byte that never occurs"},
      {"\xC0\xAF", {kFffd, kFffd}, "C0 only ever starts overlong forms"},
      {"\xE0\x80\xAF", {kFffd, kFffd, kFffd}, "overlong three-byte form"},
      {"\xED\xA0\x80", {kFffd, kFffd, kFffd}, "a surrogate"},
      {"\xF4\x90\x80\x80", {kFffd, kFffd, kFffd, kFffd}, "above U+10FFFF"},
      {"\xE2\x82", {kFffd}, "cut off by the end: one replacement"},
      {"\xE2\x82z", {kFffd, U'z'}, "cut off by ASCII, which survives"},
      {"\xF0\x9F\x98\xC3\xA9", {kFffd, 0xE9}, "cut off by a valid sequence, which survives"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_points(c.bytes), c.expected) << c.why;
}

TEST(TextTest, AppendUtf8EncodesEachLengthAndReplacesWhatIsNoCodePoint) {
  struct Case {
    char32_t cp;
    std::string expected;
  };
  // Each pair straddles a length boundary, 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000; a surrogate
  // and 0x110000 both become the three bytes of U+FFFD.
  const std::vector<Case> cases = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    // The leading "x" checks that append_utf8 appends rather than overwrites.
    std::string out = "x";
    append_utf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.expected) << "U+" << std::hex << static_cast<unsigned long>(c.cp);
  }
}

TEST(TextTest, IsSpaceMatchesUnicodeWhiteSpace) {
  const std::vector<char32_t> spaces = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,
                                        0x1E,   0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000,
                                        0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t cp : spaces)
    EXPECT_TRUE(is_space(cp)) << std::hex << static_cast<unsigned long>(cp);

  // The zero width space, 0x180E and the byte order mark are expected not to count as space.
  const std::vector<char32_t> not_spaces = {0x00,   0x08,   0x1B,   0x21,   U'a',   0x84,
                                            0x180E, 0x200B, 0x2060, 0xFEFF, 0x3001, kFffd};
  for (char32_t cp : not_spaces)
    EXPECT_FALSE(is_space(cp)) << std::hex << static_cast<unsigned long>(cp);
}

TEST(TextTest, TrimStripsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string in;
    std::string expected;
  };
  // Only leading and trailing white space goes; inner spaces and line breaks stay, and a broken
  // byte counts as text that stops trimming.
  const std::vector<Case> cases = {
      {"", ""},
      {" \t\r\n", ""},
      {"abc", "abc"},
      {"  a b  ", "a b"},
      {"\r\nfirst line\r\nsecond line\n", "first line\r\nsecond line"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},          // no-break space, ideographic space
      {"\xE2\x80\xA8x y\xE2\x80\xA9", "x y"},  // line and paragraph separators
      {"\x1Cx\x1F", "x"},                      // the information separators
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero width space stays
      {" \xFF ", "\xFF"},  // a broken byte is text, not space
      {"\xC2\xA0\xC2\x85", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim(c.in), c.expected) << "input: " << c.in;
}

TEST(TextTest, SplitLinesBreaksAtEveryLineBoundary) {
  using Lines = std::vector<std::string_view>;
  struct Case {
    std::string in;
    Lines expected;
  };
  // "\r\n" is one boundary but "\n\r" two, and a final terminator adds no empty line; 0x1C to
  // 0x1E, NEL and the line and paragraph separators break lines, while 0x1F and the no-break space
  // do not.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\vb\fc", {"a", "b", "c"}},
      {"w\x1Cx\x1Dy\x1Ez", {"w", "x", "y", "z"}},
      {"x\x1Fy", {"x\x1Fy"}},  // the unit separator is white space but no line boundary
      {"x\xC2\x85y", {"x", "y"}},
      {"x\xE2\x80\xA8y\xE2\x80\xA9z", {"x", "y", "z"}},
      {"x\xC2\xA0y", {"x\xC2\xA0y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.in), c.expected) << "input: " << c.in;
}

TEST(TextTest, AsciiLowerChangesAsciiLettersOnly) {
  EXPECT_EQ(ascii_lower("7Z.EXE"), "7z.exe");
  // '@', '[', '`' and '{' sit just outside the letter ranges and must stay unchanged.
  EXPECT_EQ(ascii_lower("WinRAR-@[`{"), "winrar-@[`{");
  EXPECT_EQ(ascii_lower("\xC3\x84X"), "\xC3\x84x");  // Ä stays
}

TEST(TextTest, IsValidUtf8AcceptsWellFormedTextOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // A NUL byte is valid; a lone Latin-1 byte, a cut sequence, the overlong C0 80, a surrogate and
  // a value above U+10FFFF are not.
  const std::vector<Case> cases = {
      {"", true},
      {"plain", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},
      {std::string("a\0b", 3), true},
      {"caf\xE9", false},
      {"\xE2\x82", false},
      {"\xC0\x80", false},
      {"\xED\xB0\x80", false},
      {"\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << "input: " << c.bytes;
}

}  // namespace
TEST(TextTest, MiddleShortenedKeepsBothEndsAroundAnEllipsis) {
  EXPECT_EQ(text::middle_shortened("short", 10), "short");
  // Fifteen code points: seven from the front, the ellipsis and seven from the end; the third
  // check counts code points, not bytes.
  EXPECT_EQ(text::middle_shortened("/home/ann/photos/holiday.jpg", 15), "/home/a\u2026day.jpg");
  EXPECT_EQ(text::code_point_count(text::middle_shortened("\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 5)),
            5u);
}

TEST(TextTest, LongWordsBreakAfterAPathSeparator) {
  struct Case {
    std::string text;
    std::string broken;
  };
  // With width 20 a line breaks only inside a word longer than 20, after its last separator that
  // fits. The first path part is exactly 20 characters; the Windows path's first three parts take
  // 13, and the next would reach 23. A word without a separator breaks at 20.
  const std::vector<Case> cases = {
      {"Sentences wrap at their blanks by themselves.", "Sentences wrap at their blanks by themselves."},
      {"Extracted successfully to:\n/home/ann/work/2024/reports",
       "Extracted successfully to:\n/home/ann/work/2024/\nreports"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst\nuvwxyz"},  // no separator: at the width
      {"in C:\\Users\\ann\\Documents\\file.txt now",
       "in C:\\Users\\ann\\\nDocuments\\file.txt now"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::long_words_broken(c.text, 20), c.broken) << c.text;
}

}  // namespace ombrix::text
