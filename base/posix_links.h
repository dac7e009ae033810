#pragma once

#include <string>

namespace ombrix {

// The target of the link `name` in the open folder `folder_fd` (AT_FDCWD: a path), whole however
// long it has grown since it was examined. Throws Failure with the system's text, naming
// `shown_as`.
std::string link_target_at(int folder_fd, const std::string& name, const std::string& shown_as);

}  // namespace ombrix
