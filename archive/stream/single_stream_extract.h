#pragma once

#include "archive/formats.h"

namespace ombrix {

// Decompresses the single .gz, .bz2 or .xz stream `request.archive` into `request.dest`, under
// the name of its one listed member, replacing a file of that name (shown to `request.replaced`
// first); the chosen names are ignored: the one stream is always extracted whole. The output is
// written under a temporary name and renamed into place only when the whole stream has been
// read, so a damaged or cancelled stream leaves nothing behind. Refuses to write over the archive itself (a file named just
// ".gz" extracted into its own folder).
void extract_single_stream(const ExtractionRequest& request, JobControl& control);

}  // namespace ombrix
