#include "archive/safety/free_space.h"

#include "archive/byte_size_text.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {

void require_free_space(const std::string& dest, std::uint64_t needed) {
  if (needed == 0) return;
  // D may not exist yet: the folder it would be made in tells.
  std::string existing = absolute_form(dest);
  std::optional<std::uint64_t> free_space = free_bytes(existing);
  while (!free_space) {
    const std::string parent = parent_folder(existing);
    if (parent == existing) return;  // nothing to ask: the writes will tell
    existing = parent;
    free_space = free_bytes(existing);
  }
  const std::uint64_t free = *free_space;
  if (needed <= free) return;
  throw Failure("Not enough free space: extracting needs " + byte_size_text(needed) +
                ", but only " + byte_size_text(free) + " are free in\n" + dest +
                "\nNothing was extracted.");
}

}  // namespace ombrix
