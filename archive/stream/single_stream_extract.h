#pragma once

#include <string>

namespace ombrix {

// Decompresses the single .gz, .bz2 or .xz stream at `archive_path` into `dest`, under the name
// of its one listed member, replacing a file of that name. The output is written under a
// temporary name and renamed into place only when the whole stream has been read, so a damaged
// stream leaves nothing behind. Refuses to write over the archive itself (a file named just
// ".gz" extracted into its own folder).
void extract_single_stream(const std::string& archive_path, const std::string& dest);

}  // namespace ombrix
