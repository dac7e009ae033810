#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/member_row.h"

namespace ombrix {

// The columns a member table can be sorted by.
enum class SortColumn { name, size, packed, type };

struct SortOrder {
  SortColumn column = SortColumn::name;
  bool descending = false;
};

// Whether `a` comes before `b` in natural order: runs of digits compare as numbers ("file9"
// before "file10"), everything else as the bytes of already case-folded text.
bool natural_less(std::string_view a, std::string_view b);

// The rows to show, as indexes into `rows`: those whose folded name (`folded_names`, the names
// case-folded, index for index) contains `folded_filter`, in listing order or sorted by `order`
// (names naturally, sizes as numbers with unknown sizes first, types as text; ties keep listing
// order). Folders come before files either way.
std::vector<std::size_t> member_view(const std::vector<MemberRow>& rows,
                                     const std::vector<std::string>& folded_names,
                                     std::string_view folded_filter,
                                     const std::optional<SortOrder>& order);

}  // namespace ombrix
