#pragma once

#include <string>

#include "archive/zip/zip_reader.h"

namespace ombrix {

// The ZIP archive at `path` opened again for reading entry data, with the same entries at the
// same indexes as open_zip gives. It reads the file with pread through a read-ahead buffer of
// its own: libzip's file source seeks and reads a few KiB at a time through stdio, and those
// system calls cost about a tenth of extracting many small entries. Throws Failure with the ZIP
// reader's text when the archive cannot be opened.
ZipArchive open_zip_for_data(const std::string& path);

}  // namespace ombrix
