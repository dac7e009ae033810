/*
 * Filters and orders member-table rows for display without moving them. member_view collects the
 * indexes of rows whose folded name contains the filter, then, when an order is given,
 * stable-sorts those indexes. The sort puts folders first and orders the rest by compare. compare
 * reduces one column to a three-way result: natural_less on the folded names, the optional byte
 * sizes, or the type text. Descending order is the same result with its sign flipped, and ties
 * keep listing order.
 */
#include "archive/member_view.h"

#include <algorithm>

namespace ombrix {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_folder(const MemberRow& row) { return row.type == "Folder"; }

// -1, 0 or 1 as `a` sorts before, with or after `b` by `column`.
int compare(const MemberRow& a, const MemberRow& b, std::string_view a_name,
            std::string_view b_name, SortColumn column) {
  auto by_number = [](const std::optional<std::uint64_t>& x, const std::optional<std::uint64_t>& y) {
    if (x == y) return 0;
    // std::optional puts an empty value below any filled one, so an unknown size is the smallest;
    // with descending order it therefore sorts last.
    return x < y ? -1 : 1;  // an unknown size sorts before every known one
  };
  switch (column) {
    case SortColumn::name:
      if (natural_less(a_name, b_name)) return -1;
      return natural_less(b_name, a_name) ? 1 : 0;
    case SortColumn::size:
      return by_number(a.size_bytes, b.size_bytes);
    case SortColumn::packed:
      return by_number(a.packed_bytes, b.packed_bytes);
    case SortColumn::type:
      return a.type.compare(b.type) < 0 ? -1 : (a.type == b.type ? 0 : 1);
  }
  return 0;
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      // Numbers compare by value: without leading zeros, the longer is larger.
      std::size_t a_end = i;
      std::size_t b_end = j;
      while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
      while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
      std::size_t a_start = i;
      std::size_t b_start = j;
      while (a_start + 1 < a_end && a[a_start] == '0') ++a_start;
      while (b_start + 1 < b_end && b[b_start] == '0') ++b_start;
      const std::string_view a_number = a.substr(a_start, a_end - a_start);
      const std::string_view b_number = b.substr(b_start, b_end - b_start);
      // Equal-length digit runs compare as text, which matches their numeric order. For example,
      // "file9" against "file010" strips the zeros to "9" and "10", and one digit beats two, so
      // file9 comes first.
      if (a_number.size() != b_number.size()) return a_number.size() < b_number.size();
      if (a_number != b_number) return a_number < b_number;
      // Runs that differ only in leading zeros, such as "07" and "7", count as equal, and the
      // comparison goes on after them.
      i = a_end;
      j = b_end;
      continue;
    }
    if (a[i] != b[j])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the one with less left sorts first; equal remainders
  // give false.
  return a.size() - i < b.size() - j;
}

std::vector<std::size_t> member_view(const std::vector<MemberRow>& rows,
                                     const std::vector<std::string>& folded_names,
                                     std::string_view folded_filter,
                                     const std::optional<SortOrder>& order) {
  std::vector<std::size_t> shown;
  shown.reserve(rows.size());
  for (std::size_t index = 0; index < rows.size(); ++index)
    if (folded_filter.empty() || folded_names[index].find(folded_filter) != std::string::npos)
      shown.push_back(index);
  if (!order) return shown;
  std::stable_sort(shown.begin(), shown.end(), [&](std::size_t x, std::size_t y) {
    const MemberRow& a = rows[x];
    const MemberRow& b = rows[y];
    // The folder test comes before the sign flip, so folders stay ahead of files in descending
    // order too.
    if (is_folder(a) != is_folder(b)) return is_folder(a);
    const int sign = compare(a, b, folded_names[x], folded_names[y], order->column);
    return order->descending ? sign > 0 : sign < 0;
  });
  return shown;
}

}  // namespace ombrix
