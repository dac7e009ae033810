#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/formats.h"
#include "archive/safety/destination_folder.h"
#include "base/platform.h"

namespace ombrix {

// The relative path a ZIP entry's name is written at below the destination: "/" becomes the
// platform's separator; a leading separator (and on Windows a drive) is dropped; empty, "." and
// ".." components are dropped. On Windows each of : < > | " ? * becomes "_", trailing dots and
// blanks leave every component, and components left empty are dropped. Empty when nothing is
// left.
std::string zip_member_relative_path(const std::string& name, Platform platform);

// The same clean-up as components: the form both checked and written.
MemberPath zip_member_path(const std::string& name, Platform platform);

// Extracts the entries of the ZIP `request.archive` named `request.names` (their names as
// listed; absent: every entry in central-directory order, repeated names included) into
// `request.dest`. Every name, and the cleaned path it is written at, passes the destination
// check before anything is written; else Failure "Unsafe path found inside archive; extraction
// stopped.". Folder entries make folders; every file is written under a temporary name and
// renamed into place only after its data read to the end without error (CRC, password,
// decompression), so a failed or cancelled entry leaves nothing under its name; entries before
// it stay. The password is offered to every entry; a missing or wrong one fails with the
// reader's text, of the password kinds. Entries are written as regular files (a symbolic-link
// mode is not applied) with the default permissions and the time of extraction.
void safe_zip_extract(const ExtractionRequest& request, JobControl& control);

}  // namespace ombrix
