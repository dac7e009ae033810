#include "base/posix_links.h"

#include <unistd.h>

#include <cerrno>

#include "base/failure.h"

namespace ombrix {

std::string link_target_at(int folder_fd, const std::string& name, const std::string& shown_as) {
  std::string target(256, '\0');
  while (true) {
    const ssize_t got = readlinkat(folder_fd, name.c_str(), target.data(), target.size());
    if (got < 0) throw system_failure(errno, shown_as);
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);  // it may have been cut: try again with more room
  }
}

}  // namespace ombrix
