/*
 * Picks the reader for the archive's kind and hands back its rows unchanged.
 */
#include "archive/listing.h"

#include "archive/archive_kind.h"
#include "archive/engine_archive.h"
#include "archive/single_stream.h"
#include "archive/tar_reader.h"
#include "archive/zip_reader.h"

namespace ombrix {

std::vector<MemberRow> list_archive(const std::string& path) {
  switch (archive_kind(path)) {
    case ArchiveKind::zip:
      return zip_rows(path);
    case ArchiveKind::tar:
      return tar_rows(path);
    case ArchiveKind::single_stream:
      return single_stream_rows(path);
    case ArchiveKind::engine:
      return engine_rows(path);
  }
  // Reached only for a kind value outside the four cases, giving an empty table.
  return {};
}

}  // namespace ombrix
