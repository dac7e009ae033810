/*
 * Checks natural_less, which compares runs of digits by their value, and member_view, which takes
 * rows, their folded names, a filter and an optional sort order and returns the indices of the
 * rows to show, in that order.
 */
#include "archive/member_view.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(MemberView, NaturalOrderComparesDigitRunsAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Zero padding does not count: x01 and x1 are each not less than the other, and 2024-12 follows
  // 2024-2 because 12 exceeds 2.
  const std::vector<Case> cases = {
      {"file9", "file10", true},    {"file10", "file9", false}, {"file010", "file9", false},
      {"a", "ab", true},            {"ab", "a", false},         {"img2b", "img2c", true},
      {"x01", "x1", false},         {"x1", "x01", false},       {"2024-12", "2024-2", false},
      {"", "a", true},              {"same", "same", false},
  };
  for (const Case& c : cases) EXPECT_EQ(natural_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(MemberView, FoldersFirstThenTheColumnEitherWayAndTheFilterNarrows) {
  const std::vector<MemberRow> rows = {
      {.name = "File10.txt", .type = "TXT", .size_bytes = 300},
      {.name = "docs/", .type = "Folder", .size_bytes = 0},
      {.name = "file9.txt", .type = "TXT", .size_bytes = 5000},
      {.name = "README", .type = "File", .size_bytes = std::nullopt},
      {.name = "archive/", .type = "Folder", .size_bytes = 0},
  };
  // The filter matches these folded names, so "file" finds File10.txt.
  const std::vector<std::string> folded = {"file10.txt", "docs/", "file9.txt", "readme",
                                           "archive/"};
  using Order = std::optional<SortOrder>;
  struct Case {
    std::string filter;
    Order order;
    std::vector<std::size_t> shown;
  };
  // Folders 1 and 4 lead in every sorted order, even descending; a row of unknown size comes first
  // ascending and last descending.
  const std::vector<Case> cases = {
      {"", std::nullopt, {0, 1, 2, 3, 4}},  // listing order until a column is chosen
      {"", SortOrder{SortColumn::name, false}, {4, 1, 2, 0, 3}},
      {"", SortOrder{SortColumn::name, true}, {1, 4, 3, 0, 2}},
      {"", SortOrder{SortColumn::size, false}, {1, 4, 3, 0, 2}},  // unknown size first
      {"", SortOrder{SortColumn::size, true}, {1, 4, 2, 0, 3}},
      {"file", SortOrder{SortColumn::name, false}, {2, 0}},
      {"e1", std::nullopt, {0}},
      {"nothing", SortOrder{SortColumn::type, false}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(member_view(rows, folded, c.filter, c.order), c.shown) << c.filter;
}

}  // namespace
}  // namespace ombrix
