#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/formats.h"
#include "archive/member_row.h"
#include "engine/archive_engine.h"

// Archives that 7-Zip or WinRAR read for Ombrix: every format it does not read itself. Each run
// tells the engine the password or that there is none, and ends the engine when the job is
// cancelled; its progress is unknown until it ends.
namespace ombrix {

// The member table's rows from an engine's bare listing (its normal output, decoded): a member
// the listing marks as a folder is "Folder"; otherwise the suffix text, else "File" where the
// listing tells files from folders and "Folder" where it gives names alone.
std::vector<MemberRow> engine_listing_rows(const ArchiveEngine& engine, std::string_view output);

// Lists the archive at `path`, given exactly as received, through the preferred engine.
std::vector<MemberRow> engine_rows(const std::string& path, const Password& password,
                                   JobControl& control);

// Runs the engine's own test of the archive; its failures are the engine runner's.
void test_with_engine(const std::string& path, const Password& password, JobControl& control);

// Extracts the chosen names (absent: every member) through the preferred engine into a hidden
// folder inside the destination, then moves what it wrote into place: a failed, refused or
// cancelled run leaves nothing of itself behind. What the engine wrote is checked before
// anything moves, as ZIP and TAR members are: every path by the destination check, and a link
// or special file refuses the extraction. A file replaced is shown to `request.replaced` first.
void extract_with_engine(const ExtractionRequest& request, JobControl& control);

}  // namespace ombrix
