/*
 * Implements Folder on POSIX with one O_DIRECTORY descriptor, and every call goes through the *at
 * family relative to it, so no path above the folder is resolved again. A new file is made unnamed
 * with O_TMPFILE where the file system allows it, and otherwise under a random hidden name.
 * name_file then gives an unnamed file a hidden name, closes the file and renames it into place in
 * one step. remove_file discards a hidden name that will not be used, and children are examined
 * without following links.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "base/failure.h"
#include "base/posix_links.h"
#include "base/file_system.h"
#include "base/folder.h"
#include "base/system_calls.h"

namespace ombrix {
namespace {

// Hidden, unlikely to be taken, and short enough that a long member name still leaves room.
std::string hidden_name_for(const std::string& name) {
  // One generator per thread, seeded once, so no lock is needed. Example: "report.txt" gives
  // ".report.txt.ombrix-" followed by 8 characters drawn from the 36 letters and digits; the name
  // is cut at 200 characters, so the result holds at most 217.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, 'x');
  for (char& c : suffix) c = letters[random() % (sizeof letters - 1)];
  return "." + name.substr(0, 200) + ".ombrix-" + suffix;
}

}  // namespace

Folder::~Folder() = default;
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;

Folder Folder::open(const std::string& path, const std::string& shown_as) {
  Folder folder;
  // There is no O_NOFOLLOW, so a link at the chosen path is followed; O_DIRECTORY makes anything
  // but a folder fail.
  folder.fd_ = FileDescriptor(sys::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd_.valid()) throw system_failure(errno, shown_as);
  return folder;
}

Folder::Child Folder::open_child(const std::string& name, Folder& child,
                                 const std::string& shown_as) const {
  child.fd_ = FileDescriptor(
      sys::openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (child.fd_.valid()) return Child::folder;
  const int error = errno;
  if (error == ENOENT) return Child::missing;
  struct stat info {};
  // A link or a non-folder at the name makes the open fail with ELOOP or ENOTDIR; fstatat without
  // following links tells the link apart from the rest.
  if (error == ELOOP || error == ENOTDIR) {
    if (fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
      return Child::link;
    return Child::other;
  }
  throw system_failure(error, shown_as);
}

bool Folder::make_child(const std::string& name, const std::string& shown_as) const {
  // Mode 0777 is narrowed further by the umask; EEXIST answers for anything at the name, whether
  // folder or not.
  if (sys::mkdirat(fd_.get(), name.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return false;
  throw system_failure(errno, shown_as);
}

std::string Folder::link_target(const std::string& name, const std::string& shown_as) const {
  return link_target_at(fd_.get(), name, shown_as);
}

void Folder::remove_empty_child(const std::string& name) const {
  // The result is ignored: a folder that is not empty, or that cannot be removed, stays.
  unlinkat(fd_.get(), name.c_str(), AT_REMOVEDIR);
}

void Folder::set_modification_time(std::int64_t seconds, long nanoseconds,
                                   const std::string& shown_as) const {
  set_file_time(fd_.get(), seconds, nanoseconds, shown_as);
}

NewFile Folder::create_file(const std::string& name, const std::string& shown_as) const {
  NewFile file;
  // The file is created in the folder itself ("."), readable by its owner only, and has no name.
  file.fd = FileDescriptor(sys::openat(fd_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file.fd.valid()) return file;
  // File systems without unnamed files answer EOPNOTSUPP (or EISDIR on old kernels).
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    throw system_failure(errno, shown_as);
  // O_CREAT with O_EXCL never opens a file that already exists, so a taken name draws a new one.
  do {
    file.hidden_name = hidden_name_for(name);
    file.fd = FileDescriptor(sys::openat(fd_.get(), file.hidden_name.c_str(),
                                         O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
  } while (!file.fd.valid() && errno == EEXIST);
  if (!file.fd.valid()) throw system_failure(errno, shown_as);
  return file;
}

void Folder::name_file(NewFile& file, const std::string& name, const std::string& shown_as) const {
  if (file.hidden_name.empty()) {
    // An unnamed file gets a hidden name first: linking cannot replace what stands at the name,
    // renaming can, in one step.
    const std::string hidden = hidden_name_for(name);
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd.get());
    // The /proc path is tried first, which links the open file through its descriptor; linking the
    // descriptor itself with AT_EMPTY_PATH is the second try.
    if (linkat(AT_FDCWD, self.c_str(), fd_.get(), hidden.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        linkat(file.fd.get(), "", fd_.get(), hidden.c_str(), AT_EMPTY_PATH) != 0)
      throw system_failure(errno, shown_as);
    file.hidden_name = hidden;
  }
  // Released before closing, so the descriptor is closed once, here, and a failing close is
  // reported. If the close or the rename throws, hidden_name still holds the name for remove_file.
  const int fd = file.fd.release();
  if (sys::close(fd) != 0) throw system_failure(errno, shown_as);
  if (sys::renameat(fd_.get(), file.hidden_name.c_str(), fd_.get(), name.c_str()) != 0)
    throw system_failure(errno, shown_as);
  file.hidden_name.clear();
}

FileDescriptor Folder::open_child_file(const std::string& name,
                                       const std::string& shown_as) const {
  FileDescriptor file(
      sys::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) {
    // ENOENT, or ELOOP for a link refused by O_NOFOLLOW: either way no regular file stands here.
    if (errno == ENOENT || errno == ELOOP) return FileDescriptor();
    throw system_failure(errno, shown_as);
  }
  // Non-blocking above, so that a pipe standing at the name is not waited on.
  if (!file_info(file.get(), shown_as).is_regular()) return FileDescriptor();
  return file;
}

void Folder::take_file(const Folder& from, const std::string& from_name, const std::string& name,
                       const std::string& shown_as) const {
  // renameat replaces the target in one step; since both folders lie on one file system, nothing
  // is copied.
  if (sys::renameat(from.fd_.get(), from_name.c_str(), fd_.get(), name.c_str()) != 0)
    throw system_failure(errno, shown_as);
}

void Folder::remove_file(const std::string& hidden_name) const {
  // Failure is ignored: a hidden name that is already gone leaves nothing to do.
  unlinkat(fd_.get(), hidden_name.c_str(), 0);
}

}  // namespace ombrix
