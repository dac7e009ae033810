/*
 * Scratch folders below the system temporary folder: the constructor claims a new randomly named
 * folder, operator/ forms UTF-8 paths inside it, and the destructor gives the owner access to
 * every subfolder again before removing the whole tree, ignoring errors. test_trash gives the
 * Trash below the current XDG_DATA_HOME.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

#include "base/paths.h"

namespace ombrix::testing {

TempDir::TempDir() {
  // A name nobody else has taken: create_directory fails on one that exists.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "ombrix-test-";
    // Six characters drawn from 62 letters and digits by a per-thread generator; sizeof letters -
    // 1 leaves out the terminating NUL.
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    path_ = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(path_)) return;
  }
  // Reached only after 100 names in a row already existed.
  throw std::runtime_error("no temporary folder could be made");
}

std::string TempDir::operator/(const std::string& relative) const {
  return utf8_path(path_ / filesystem_path(relative));
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make folders unreadable on purpose; give the owner access back before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Links to folders are skipped, so permissions change only inside the tree and never on a
    // link's target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string test_trash() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  return std::string(data_home != nullptr ? data_home : "") + "/Trash";
}

}  // namespace ombrix::testing
