/*
 * Picks an archive's handling in a fixed order: ZIP and TAR content checks first, then a
 * single-stream name, else an external engine.
 */
#include "archive/archive_kind.h"

#include "archive/single_stream.h"
#include "archive/tar_reader.h"
#include "archive/zip_reader.h"

namespace ombrix {

ArchiveKind archive_kind(const std::string& path) {
  if (is_zip(path)) return ArchiveKind::zip;
  if (is_tar(path)) return ArchiveKind::tar;
  if (is_single_stream_name(path)) return ArchiveKind::single_stream;
  return ArchiveKind::engine;
}

}  // namespace ombrix
