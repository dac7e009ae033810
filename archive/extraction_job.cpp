/*
 * Runs the extraction through the format that wins the archive, then builds the result text: the
 * destination, plus the replaced-files summary when one was kept and is not empty.
 */
#include "archive/formats.h"
#include "archive/jobs.h"

namespace ombrix::jobs {

std::string extract(const ExtractionRequest& request, JobControl& control) {
  archive_format(request.archive).extract(request, control);
  std::string result = "Extracted successfully to:\n" + request.dest;
  if (request.replaced != nullptr) {
    if (const std::string replaced = request.replaced->summary(); !replaced.empty())
      result += "\n\n" + replaced;
  }
  return result;
}

}  // namespace ombrix::jobs
