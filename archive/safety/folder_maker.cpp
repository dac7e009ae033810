/*
 * Makes missing folders by path. create_folders makes them in one library call. FolderMaker::make
 * walks up with stat to the first existing ancestor, creates the missing folders top-down, and
 * remembers the folder so later members skip the work.
 */
#include "archive/safety/folder_maker.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/failure.h"
#include "base/system_calls.h"
#include "base/paths.h"

namespace ombrix {

void create_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw system_failure(error.value(), folder);
}

std::vector<std::string> FolderMaker::make(const std::string& folder) {
  std::vector<std::string> created;
  if (known_.contains(folder)) return created;
  std::vector<std::string> missing;
  struct stat info {};
  // For example, with only "a" existing, "a/b/c" gives a missing list of "a/b/c" then "a/b"; the
  // reversed loop makes "a/b" first.
  for (std::string path = folder; stat(path.c_str(), &info) != 0; path = parent_folder(path)) {
    if (errno != ENOENT) throw system_failure(errno, path);
    missing.push_back(path);
  }
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (sys::mkdirat(AT_FDCWD, path->c_str(), 0777) == 0)
      created.push_back(*path);
    else if (errno != EEXIST)  // another thread of the same extraction may have made it
      throw system_failure(errno, *path);
  }
  known_.insert(folder);
  return created;
}

}  // namespace ombrix
