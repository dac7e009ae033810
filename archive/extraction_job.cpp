#include "archive/formats.h"
#include "archive/jobs.h"

namespace ombrix::jobs {

std::string extract(const std::string& archive_path, const std::string& dest,
                    const std::optional<std::vector<std::string>>& names,
                    const std::optional<std::string>& password) {
  archive_format(archive_path).extract(archive_path, dest, names, password);
  return "Extracted successfully to:\n" + dest;
}

}  // namespace ombrix::jobs
