#pragma once

#include <string>
#include <vector>

#include "archive/member_row.h"

namespace ombrix {

// The member table's rows for the archive at `path`, in listing order, by the archive's kind.
// Reads the whole member directory (or the engine's whole output) before returning, and throws
// Failure with the reader's, the system's or the engine runner's text.
std::vector<MemberRow> list_archive(const std::string& path);

}  // namespace ombrix
