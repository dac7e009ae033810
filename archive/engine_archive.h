#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/member_row.h"

namespace ombrix {

// The rows of an engine's bare listing (its normal output, decoded). Lines empty after trimming
// add nothing. With `seven_zip`, a line is read by 7-Zip's fixed columns (date and time,
// attributes, size, packed size, then the name from column 53); a line that does not fit them
// gives the rest of the line from its sixth field, or the whole line when it has five fields or
// fewer. A WinRAR line is a name whole.
std::vector<MemberRow> engine_listing_rows(std::string_view output, bool seven_zip);

// Lists the archive at `path`, given exactly as received, through the preferred engine.
std::vector<MemberRow> engine_rows(const std::string& path);

// Runs the engine's own test of the archive; its failures are the engine runner's.
void test_with_engine(const std::string& path);

}  // namespace ombrix
