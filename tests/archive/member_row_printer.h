#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "archive/member_row.h"

namespace ombrix {

// Shows rows as their four texts and the sizes behind them when an expectation fails.
inline void PrintTo(const MemberRow& row, std::ostream* out) {
  auto bytes = [](const std::optional<std::uint64_t>& size) {
    return size ? std::to_string(*size) : std::string("none");
  };
  *out << "{\"" << row.name << "\", \"" << row.size << "\", \"" << row.packed << "\", \""
       << row.type << "\", " << bytes(row.size_bytes) << ", " << bytes(row.packed_bytes) << "}";
}

// The rows as the table shows them, without the sizes behind the texts.
inline std::vector<MemberRow> texts_only(std::vector<MemberRow> rows) {
  for (MemberRow& row : rows) row.size_bytes = row.packed_bytes = std::nullopt;
  return rows;
}

}  // namespace ombrix
