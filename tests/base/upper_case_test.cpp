#include "base/upper_case.h"

#include <gtest/gtest.h>

namespace ombrix::text {
namespace {

TEST(UpperCase, MapsTheLettersOfEveryScriptWhateverTheLocale) {
  struct Case {
    const char* text;
    const char* upper;
  };
  const Case cases[] = {
      {"tar.gz", "TAR.GZ"},
      {"7z-2024_v1", "7Z-2024_V1"},  // no letters to map but the ASCII ones
      {"cr\u00E8me", "CR\u00C8ME"},
      {"\u00F1", "\u00D1"},
      {"\u03BB\u03CC\u03B3\u03BF\u03C3", "\u039B\u038C\u0393\u039F\u03A3"},
      {"\u0444\u0430\u0439\u043B", "\u0424\u0410\u0419\u041B"},
      {"\u65E5\u672C", "\u65E5\u672C"},  // no case at all
      {"x\xE9y", "X\uFFFDY"},            // bytes that are not UTF-8
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
}

}  // namespace
}  // namespace ombrix::text
