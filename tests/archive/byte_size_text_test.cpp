#include "archive/byte_size_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace ombrix {
namespace {

constexpr std::uint64_t kib = 1024;

TEST(ByteSizeText, WritesEveryUnitBoundaryAndTie) {
  struct Case {
    std::optional<std::uint64_t> bytes;
    const char* text;
  };
  const Case cases[] = {
      {std::nullopt, "0 B"},
      {0, "0 B"},
      {1, "1 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1280, "1.2 KB"},  // exact tie 1.25 goes to the even digit
      {1792, "1.8 KB"},  // exact tie 1.75 goes to the even digit
      {1331, "1.3 KB"},  // 1.2998... rounds up
      {1048524, "1023.9 KB"},
      {1048525, "1024.0 KB"},  // the unit is chosen before rounding
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {5905580032, "5.5 GB"},
      {kib * kib * kib * kib - 1, "1024.0 GB"},
      {kib * kib * kib * kib, "1.0 TB"},
      {kib * kib * kib * kib * kib, "1024.0 TB"},
      {UINT64_MAX, "16777216.0 TB"},  // TB has no upper bound
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byte_size_text(c.bytes), c.text) << (c.bytes ? std::to_string(*c.bytes) : "absent");
  }
}

}  // namespace
}  // namespace ombrix
