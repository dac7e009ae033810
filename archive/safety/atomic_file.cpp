#include "archive/safety/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <set>

#include "base/failure.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/system_calls.h"

namespace ombrix {
namespace {

// Hidden temporary files of running jobs; the only state the jobs share, hence the lock.
std::mutex unfinished_lock;
std::set<std::string>& unfinished() {
  static std::set<std::string> paths;
  return paths;
}

void forget_unfinished(const std::string& path) {
  std::lock_guard hold(unfinished_lock);
  unfinished().erase(path);
}

// Hidden, unlikely to be taken, and short enough that a long member name still leaves room.
std::string hidden_name_for(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, 'x');
  for (char& c : suffix) c = letters[random() % (sizeof letters - 1)];
  return "." + name.substr(0, 200) + ".ombrix-" + suffix;
}

std::shared_ptr<const OpenFolder> open_parent_folder(const std::string& destination) {
  auto folder = std::make_shared<OpenFolder>();
  folder->shown_as = parent_folder(destination);
  folder->fd = FileDescriptor(
      sys::open(folder->shown_as.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder->fd.valid()) throw system_failure(errno, destination);
  return folder;
}

}  // namespace

mode_t process_umask() {
  // Read without changing it: umask() itself would race with other threads creating files.
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
      if (key == "Umask:") {
        std::string octal;
        status >> octal;
        return static_cast<mode_t>(std::strtoul(octal.c_str(), nullptr, 8));
      }
      status.ignore(1 << 16, '\n');
    }
    return static_cast<mode_t>(022);
  }();
  return mask;
}

AtomicFile::AtomicFile(std::shared_ptr<const OpenFolder> folder, std::string name)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      shown_as_(folder_->child(name_)),
      mode_(0666 & ~process_umask()) {
  create();
}

AtomicFile::AtomicFile(const std::string& destination)
    : folder_(open_parent_folder(destination)),
      name_(base_name(destination)),
      shown_as_(destination),
      mode_(0666 & ~process_umask()) {
  create();
}

void AtomicFile::create() {
  const int folder = folder_->fd.get();
  fd_ = sys::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // File systems without unnamed files answer EOPNOTSUPP (or EISDIR on old kernels).
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    throw system_failure(errno, shown_as_);
  do {
    temporary_name_ = hidden_name_for(name_);
    fd_ = sys::openat(folder, temporary_name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EEXIST);
  if (fd_ < 0) throw system_failure(errno, shown_as_);
  std::lock_guard hold(unfinished_lock);
  unfinished().insert(folder_->child(temporary_name_));
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) sys::close(fd_);
  if (!committed_ && !temporary_name_.empty()) {
    unlinkat(folder_->fd.get(), temporary_name_.c_str(), 0);
    forget_unfinished(folder_->child(temporary_name_));
  }
}

void AtomicFile::write(const void* bytes, std::size_t size) {
  write_all(fd_, bytes, size, shown_as_);
}

void AtomicFile::commit() {
  const int folder = folder_->fd.get();
  if (fchmod(fd_, mode_) != 0) throw system_failure(errno, shown_as_);
  if (temporary_name_.empty()) {
    // An unnamed file gets a hidden name first: linking cannot replace what stands at the name,
    // renaming can, in one step.
    const std::string hidden = hidden_name_for(name_);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), folder, hidden.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        linkat(fd_, "", folder, hidden.c_str(), AT_EMPTY_PATH) != 0)
      throw system_failure(errno, shown_as_);
    temporary_name_ = hidden;
  }
  const int fd = fd_;
  fd_ = -1;
  if (sys::close(fd) != 0) throw system_failure(errno, shown_as_);
  if (sys::renameat(folder, temporary_name_.c_str(), folder, name_.c_str()) != 0)
    throw system_failure(errno, shown_as_);
  committed_ = true;
  forget_unfinished(folder_->child(temporary_name_));
}

void remove_unfinished_files() {
  std::lock_guard hold(unfinished_lock);
  for (const std::string& path : unfinished()) unlink(path.c_str());
  unfinished().clear();
}

}  // namespace ombrix
