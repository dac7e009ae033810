#include "app/ombrix.h"
#include "archive/jobs.h"

namespace ombrix {

// An encrypted archive asks for its password when the test meets it.
void Ombrix::test_archive() {
  if (!archive_) {
    info_box("Open an archive first.");
    return;
  }
  const std::string path = *archive_;
  busy_with_password(
      "Testing archive…", path,
      [path](const Password& password, JobControl& control) {
        return jobs::test_archive(path, password, control);
      },
      {}, archive_password_);
}

}  // namespace ombrix
