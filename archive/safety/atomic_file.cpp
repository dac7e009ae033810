/*
 * Writes a file out of sight and names it only on commit. create asks the open folder for a new
 * file, which is either unnamed or carries a hidden name. Hidden names go into a process-wide set
 * so remove_unfinished_files can delete them at exit. commit sets the permissions and gives the
 * file its name. Destruction without a commit removes the hidden file, while an unnamed one
 * vanishes with its descriptor.
 */
#include "archive/safety/atomic_file.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "base/failure.h"
#include "base/file_io.h"
#include "base/file_system.h"
#include "base/paths.h"

namespace ombrix {
namespace {

// Hidden temporary files of running jobs; the only state the jobs share, hence the lock.
std::mutex unfinished_lock;
std::set<std::string>& unfinished() {
  static std::set<std::string> paths;
  return paths;
}

void note_unfinished(const std::string& path, bool unfinished_now) {
  // Every job's threads share this set, so each insert and erase holds the lock.
  std::lock_guard hold(unfinished_lock);
  if (unfinished_now)
    unfinished().insert(path);
  else
    unfinished().erase(path);
}

// A new archive's folder, opened by its path; a failure names the archive the user asked for.
std::shared_ptr<const OpenFolder> open_parent_folder(const std::string& destination) {
  auto folder = std::make_shared<OpenFolder>();
  folder->shown_as = parent_folder(destination);
  folder->folder = Folder::open(folder->shown_as, destination);
  return folder;
}

}  // namespace

AtomicFile::AtomicFile(std::shared_ptr<const OpenFolder> folder, std::string name)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      shown_as_(folder_->child(name_)),
      mode_(default_file_permissions()) {
  create();
}

AtomicFile::AtomicFile(const std::string& destination)
    : folder_(open_parent_folder(destination)),
      name_(base_name(destination)),
      shown_as_(destination),
      mode_(default_file_permissions()) {
  create();
}

void AtomicFile::create() {
  file_ = folder_->folder.create_file(name_, shown_as_);
  if (!file_.hidden_name.empty()) note_unfinished(folder_->child(file_.hidden_name), true);
}

AtomicFile::~AtomicFile() {
  if (committed_ || file_.hidden_name.empty()) return;  // an unnamed file goes with its descriptor
  // The descriptor is closed, then the hidden name is removed and dropped from the set so the exit
  // cleanup skips it.
  file_.fd.reset();
  folder_->folder.remove_file(file_.hidden_name);
  note_unfinished(folder_->child(file_.hidden_name), false);
}

void AtomicFile::write(const void* bytes, std::size_t size) {
  write_all(file_.fd.get(), bytes, size, shown_as_);
}

void AtomicFile::commit(ReplacedFiles* replaced) {
  if (replaced != nullptr) replaced->before_replacing(*folder_, name_, file_.fd.get());
  set_file_permissions(file_.fd.get(), mode_, shown_as_);
  // Copied before file_ is handed to name_file, so the path to drop from the set is kept.
  const std::string hidden = file_.hidden_name;
  folder_->folder.name_file(file_, name_, shown_as_);
  // Set only after naming succeeds; if name_file throws, the destructor still removes the hidden
  // file.
  committed_ = true;
  if (!hidden.empty()) note_unfinished(folder_->child(hidden), false);
}

void remove_unfinished_files() {
  std::lock_guard hold(unfinished_lock);
  // Removal goes by path, not through a folder descriptor; clearing the set afterwards makes a
  // second call do nothing.
  for (const std::string& path : unfinished()) std::remove(path.c_str());
  unfinished().clear();
}

}  // namespace ombrix
