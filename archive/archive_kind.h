#pragma once

#include <string>

namespace ombrix {

enum class ArchiveKind { zip, tar, single_stream, engine };

// Decides how a file is handled, made afresh at every use: ZIP by content, then TAR by content,
// then a ".gz", ".bz2" or ".xz" ending, else an engine. Throws Failure with the system's text
// when the file cannot be opened.
ArchiveKind archive_kind(const std::string& path);

}  // namespace ombrix
