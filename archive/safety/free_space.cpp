#include "archive/safety/free_space.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "archive/byte_size_text.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {

void require_free_space(const std::string& dest, std::uint64_t needed) {
  if (needed == 0) return;
  // D may not exist yet: the folder it would be made in tells.
  std::string existing = absolute_form(dest);
  struct statvfs info {};
  while (statvfs(existing.c_str(), &info) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || existing == "/") return;  // the writes will tell
    existing = parent_folder(existing);
  }
  const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  if (needed <= free) return;
  throw Failure("Not enough free space: extracting needs " + byte_size_text(needed) +
                ", but only " + byte_size_text(free) + " are free in\n" + dest +
                "\nNothing was extracted.");
}

}  // namespace ombrix
