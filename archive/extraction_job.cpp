#include "archive/archive_kind.h"
#include "archive/jobs.h"
#include "archive/single_stream_extract.h"
#include "archive/tar_extract.h"
#include "archive/zip_extract.h"
#include "engine/engine_args.h"

namespace ombrix::jobs {

std::string extract(const std::string& archive_path, const std::string& dest,
                    const std::optional<std::vector<std::string>>& names,
                    const std::optional<std::string>& password) {
  switch (archive_kind(archive_path)) {
    case ArchiveKind::zip:
      safe_zip_extract(archive_path, dest, names, password);
      break;
    case ArchiveKind::tar:
      safe_tar_extract(archive_path, dest, names);
      break;
    case ArchiveKind::single_stream:
      extract_single_stream(archive_path, dest);  // one stream: always whole
      break;
    case ArchiveKind::engine: {
      // The engine writes by itself; its output is not read.
      const std::vector<std::string> chosen = names.value_or(std::vector<std::string>{});
      run_engine(engine_args::seven_zip_extract(dest, archive_path, chosen),
                 engine_args::winrar_extract(archive_path, chosen, dest));
      break;
    }
  }
  return "Extracted successfully to:\n" + dest;
}

}  // namespace ombrix::jobs
