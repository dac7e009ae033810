#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// One row of the member table: the four texts in column order, and the sizes in bytes behind
// them where the reader knows them (for sorting and totals). `name` is the member's name as the
// reader gives it and the only link from a row back to its member.
struct MemberRow {
  std::string name;
  std::string size;
  std::string packed;
  std::string type;
  std::optional<std::uint64_t> size_bytes{};
  std::optional<std::uint64_t> packed_bytes{};

  bool operator==(const MemberRow&) const = default;
};

}  // namespace ombrix
