#pragma once

#include <ostream>

#include "archive/member_row.h"

namespace ombrix {

// Shows rows as their four texts when an expectation fails.
inline void PrintTo(const MemberRow& row, std::ostream* out) {
  *out << "{\"" << row.name << "\", \"" << row.size << "\", \"" << row.packed << "\", \""
       << row.type << "\"}";
}

}  // namespace ombrix
