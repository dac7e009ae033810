/*
 * Tests an archive through the format that wins it; the success text is reached only when that
 * format's test throws nothing.
 */
#include "archive/formats.h"
#include "archive/jobs.h"

namespace ombrix::jobs {

std::string test_archive(const std::string& archive_path, const Password& password,
                         JobControl& control) {
  archive_format(archive_path).test(archive_path, password, control);
  return "Archive test passed. No errors were found.";
}

}  // namespace ombrix::jobs
