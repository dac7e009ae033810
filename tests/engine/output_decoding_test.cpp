/*
 * Checks decode_output, which turns an engine's raw output in a named codeset into UTF-8, with CR
 * LF and lone CR made LF. It also checks locale_codeset, which names the codeset of the current
 * character-type locale. In replace mode each invalid or cut-off sequence becomes one replacement
 * character. In drop_all mode any such sequence makes the whole result std::nullopt. A codeset the
 * system lacks throws a Failure whose text starts with the codeset's name.
 */
#include "engine/output_decoding.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/platform.h"
#include "tests/support/failure_text.h"
#include "tests/engine/scoped_locale.h"

namespace ombrix {
namespace {

// The UTF-8 bytes of the replacement character that replace mode emits.
constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(OutputDecodingTest, DecodesFromTheCodesetAndUnifiesLineEnds) {
  struct Case {
    std::string bytes;
    std::string codeset;
    std::optional<std::string> replaced;  // with InvalidBytes::replace
    std::optional<std::string> dropped;   // with InvalidBytes::drop_all
    const char* why;
  };
  const std::string replacement = kFffd;
  // Windows' own table of code page 1252 maps its five unassigned bytes to the C1 controls.
  const std::optional<std::string> undefined_1252 =
      this_platform == Platform::windows ? std::optional<std::string>("x\xC2\x81y") : std::nullopt;
  // Each row reads as bytes, codeset, result when replacing, and result when dropping; a nullopt
  // in the last place means the input holds something invalid. In the bad\xE9 row the lead byte is
  // followed by CR, not a continuation byte, so it alone is replaced and the CR LF after it still
  // becomes one LF. On other platforms the undefined CP1252 byte is invalid, so value_or supplies
  // the replacement.
  const std::vector<Case> cases = {
      {"", "UTF-8", "", "", "an empty output is valid text"},
      {"caf\xC3\xA9", "UTF-8", "caf\xC3\xA9", "caf\xC3\xA9", "valid UTF-8 passes unchanged"},
      {"caf\xC3\xA9", "utf8", "caf\xC3\xA9", "caf\xC3\xA9", "the codeset's other spelling"},
      {"a\r\nb\rc\nd\r", "UTF-8", "a\nb\nc\nd\n", "a\nb\nc\nd\n", "CR LF and lone CR become LF"},
      {"a\r\r\nb", "UTF-8", "a\n\nb", "a\n\nb", "a CR before CR LF is a line end of its own"},
      {"x\xFFy", "UTF-8", "x" + replacement + "y", std::nullopt, "an invalid byte"},
      {"x\xE2\x82", "UTF-8", "x" + replacement, std::nullopt, "a sequence cut off by the end"},
      {"\xFF\xFE", "UTF-8", replacement + replacement, std::nullopt, "one U+FFFD per sequence"},
      {"bad\xE9\r\n", "UTF-8", "bad" + replacement + "\n", std::nullopt,
       "line ends are unified after replacement"},
      {"caf\xE9\r\n", "ISO-8859-1", "caf\xC3\xA9\n", "caf\xC3\xA9\n", "Latin-1 has every byte"},
      {"\xFF", "ISO-8859-1", "\xC3\xBF", "\xC3\xBF", "Latin-1 0xFF is y with diaeresis"},
      {"\x80 5", "CP1252", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5", "the Windows code page's euro"},
      {"x\x81y", "CP1252", undefined_1252.value_or("x" + replacement + "y"), undefined_1252,
       "a byte the code page leaves undefined"},
      {"\x82\xA0", "SHIFT_JIS", "\xE3\x81\x82", "\xE3\x81\x82", "a two-byte character"},
      {"a\x82", "SHIFT_JIS", "a" + replacement, std::nullopt, "a lead byte cut off by the end"},
      {"\x82\x20z", "SHIFT_JIS", replacement + " z", std::nullopt,
       "a lead byte with an invalid trail byte"},
  };
  // Each row runs in both modes, so every input checks both results.
  for (const Case& c : cases) {
    EXPECT_EQ(decode_output(c.bytes, c.codeset, InvalidBytes::replace), c.replaced) << c.why;
    EXPECT_EQ(decode_output(c.bytes, c.codeset, InvalidBytes::drop_all), c.dropped) << c.why;
  }

  // A four-byte character of GB18030 cut off after three: still one replacement. Wine 8 has no
  // such code page, and then the decoding fails as for any codeset the system lacks.
#ifdef _WIN32
  if (!IsValidCodePage(54936)) {
    EXPECT_EQ(testing::failure_text([] { decode_output("a", "GB18030", InvalidBytes::replace); }),
              "GB18030: " +
                  testing::system_text(EINVAL, testing::windows_error::invalid_parameter));
    // Returning here ends the test, so the GB18030 expectations below run only where the code page
    // exists.
    return;
  }
#endif
  EXPECT_EQ(decode_output("a\x81\x30\x81", "GB18030", InvalidBytes::replace), "a" + replacement);
  EXPECT_EQ(decode_output("a\x81\x30\x81", "GB18030", InvalidBytes::drop_all), std::nullopt);
}

TEST(OutputDecodingTest, DecodesOutputLongerThanOneConversionBuffer) {
  // 100000 input bytes become 200000 output bytes, two per byte.
  const std::string latin1(100000, '\xE9');
  std::string expected;
  for (std::size_t i = 0; i < latin1.size(); ++i) expected += "\xC3\xA9";
  EXPECT_EQ(decode_output(latin1, "ISO-8859-1", InvalidBytes::replace), expected);

  // The invalid sequence (a lead byte before a blank) sits far beyond the first buffer's worth
  // of output.
  const std::string broken = std::string(50000, 'a') + "\x82 " + std::string(50000, 'b');
  // The lead byte alone becomes the replacement. The blank and the 50000 b bytes after it come
  // through unchanged.
  EXPECT_EQ(decode_output(broken, "SHIFT_JIS", InvalidBytes::replace),
            std::string(50000, 'a') + kFffd + " " + std::string(50000, 'b'));
  EXPECT_EQ(decode_output(broken, "SHIFT_JIS", InvalidBytes::drop_all), std::nullopt);
}

TEST(OutputDecodingTest, UnknownCodesetFailsWithTheSystemText) {
  // FAIL() inside the try marks the test failed when no exception comes. The catch checks the
  // message: the codeset name, a colon, and the system's text for an invalid argument.
  try {
    decode_output("abc", "NO-SUCH-CODESET", InvalidBytes::replace);
    FAIL() << "an unknown codeset was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(),
              "NO-SUCH-CODESET: " +
                  testing::system_text(EINVAL, testing::windows_error::invalid_parameter));
  }
}

TEST(OutputDecodingTest, LocaleCodesetFollowsTheCurrentCharacterTypeLocale) {
#ifdef _WIN32  // the process's code page, which the manifest makes UTF-8, whatever the locale
  // The C locale is set only to show that the answer does not follow it.
  testing::ScopedCtypeLocale plain("C");
  EXPECT_EQ(locale_codeset(), "CP65001");
#else
  {
    testing::ScopedCtypeLocale utf8("C.UTF-8");
    // ASSERT stops the test on a system without this locale instead of comparing against a codeset
    // that was never set.
    ASSERT_TRUE(utf8.applied());
    EXPECT_EQ(locale_codeset(), "UTF-8");
  }
  {
    testing::ScopedCtypeLocale plain("C");
    ASSERT_TRUE(plain.applied());
    EXPECT_EQ(locale_codeset(), "ANSI_X3.4-1968");
  }
#endif
}

}  // namespace
}  // namespace ombrix
