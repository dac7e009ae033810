/*
 * Tests an archive by choosing its kind and calling that kind's test with no password and no job
 * control.
 */
#include "archive/archive_kind.h"
#include "archive/engine_archive.h"
#include "archive/jobs.h"
#include "archive/single_stream.h"
#include "archive/tar_reader.h"
#include "archive/zip_reader.h"

namespace ombrix::jobs {

std::string test_archive(const std::string& archive_path) {
  // The kind is decided afresh from the file. A failing test throws, so the text at the end is
  // reached only when the chosen test returned.
  switch (archive_kind(archive_path)) {
    case ArchiveKind::zip:
      test_zip(archive_path);
      break;
    case ArchiveKind::tar:
      test_tar(archive_path);
      break;
    case ArchiveKind::single_stream:
      test_single_stream(archive_path);
      break;
    case ArchiveKind::engine:
      test_with_engine(archive_path);
      break;
  }
  return "Archive test passed. No errors were found.";
}

}  // namespace ombrix::jobs
