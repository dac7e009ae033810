#include "archive/formats.h"
#include "archive/jobs.h"

namespace ombrix::jobs {

std::string test_archive(const std::string& archive_path) {
  archive_format(archive_path).test(archive_path);
  return "Archive test passed. No errors were found.";
}

}  // namespace ombrix::jobs
