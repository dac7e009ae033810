#pragma once

#include <string>

namespace ombrix {

// One row of the member table: the four texts in column order. `name` is the member's name as
// the reader gives it and the only link from a row back to its member.
struct MemberRow {
  std::string name;
  std::string size;
  std::string packed;
  std::string type;

  bool operator==(const MemberRow&) const = default;
};

}  // namespace ombrix
