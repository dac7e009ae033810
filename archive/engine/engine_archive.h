#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/member_row.h"
#include "engine/archive_engine.h"

// Archives that 7-Zip or WinRAR read for Ombrix: every format it does not read itself.
namespace ombrix {

// The member table's rows from an engine's bare listing (its normal output, decoded): a member
// the listing marks as a folder is "Folder"; otherwise the suffix text, else "File" where the
// listing tells files from folders and "Folder" where it gives names alone.
std::vector<MemberRow> engine_listing_rows(const ArchiveEngine& engine, std::string_view output);

// Lists the archive at `path`, given exactly as received, through the preferred engine.
std::vector<MemberRow> engine_rows(const std::string& path);

// Runs the engine's own test of the archive; its failures are the engine runner's.
void test_with_engine(const std::string& path);

// Extracts `names` (empty: every member) into `dest` through the preferred engine, which
// replaces existing files itself; its output is not read.
void extract_with_engine(const std::string& path, const std::string& dest,
                         const std::vector<std::string>& names);

}  // namespace ombrix
