#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/formats.h"

namespace ombrix {

// Extracts the members of the TAR `request.archive` (plain or compressed) whose names, as
// listed, are among `request.names` (absent or empty: every member; repeated names all taken)
// into `request.dest`. First every header is read and each chosen member checked in archive order: the
// destination check on the name and on the form it is written in (an absolute name below D,
// leading separators stripped), then links are refused ("Archive contains a link that cannot be
// safely extracted."); the first failure decides and nothing is written; the sizes declared must
// fit in the free space. Then the archive is read again and the members written in order as a
// data-only extraction does: folders made without their stored permissions, regular files
// written unnamed and named only when complete, holes of sparse members left as holes, their
// permissions made safe and their modification time kept, owners not applied, folder times set
// at the end; a device, pipe or other special file stops the extraction (members before it
// stay).
// A cancel between blocks leaves the members written before it, and nothing of the one it met.
void safe_tar_extract(const ExtractionRequest& request, JobControl& control);

// The permission bits a regular file gets from the `stored` mode: no set-user, set-group or
// sticky bit, no group or other write; no execute bit at all when the owner may not execute;
// read and write for the owner always.
unsigned safe_file_mode(unsigned stored);

}  // namespace ombrix
