/*
 * Checks progress_text, which gives a percent when a total is known and otherwise the bytes done,
 * then the current member, cutting long names in the middle.
 */
#include "archive/progress_text.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(ProgressText, PercentOrBytesThenTheMemberShortenedInTheMiddle) {
  struct Case {
    Progress progress;
    std::string expected;
  };
  const std::string long_name = "photos/2024/summer/holiday/at the sea/day 3/IMG_0042_final.jpg";
  // A done count above the total stays at 100%. The 62-character name keeps its first 23 and last
  // 24 characters around the ellipsis.
  const std::vector<Case> cases = {
      {{.done = 0, .total = 0, .in_bytes = true, .current = ""}, "Extracting…"},
      {{.done = 250, .total = 1000, .in_bytes = true, .current = "a.txt"},
       "Extracting… 25% — a.txt"},
      {{.done = 7, .total = 7, .in_bytes = false, .current = ""}, "Extracting… 100%"},
      {{.done = 9, .total = 7, .in_bytes = true, .current = ""}, "Extracting… 100%"},
      {{.done = 3 << 20, .total = 0, .in_bytes = true, .current = ""}, "Extracting… 3.0 MB"},
      {{.done = 250, .total = 1000, .in_bytes = true, .current = long_name},
       "Extracting… 25% — photos/2024/summer/holi…day 3/IMG_0042_final.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_text("Extracting…", c.progress), c.expected);
}

}  // namespace
}  // namespace ombrix
