#include "app/ombrix.h"
#include "archive/jobs.h"

namespace ombrix {

void Ombrix::test_archive() {
  if (!archive_) {
    info_box("Open an archive first.");
    return;
  }
  const std::string path = *archive_;
  busy("Testing archive…", [path] { return jobs::test_archive(path); });
}

}  // namespace ombrix
