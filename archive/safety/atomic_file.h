#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace ombrix {

// A file written under a temporary name in its destination's folder and renamed into place
// only by commit(), so a failed write never leaves a partial file where a good one stood.
// Until then the temporary file is listed for removal at exit, and the destructor removes it.
class AtomicFile {
 public:
  // Creates the temporary file; throws Failure with the system's text for `destination`.
  explicit AtomicFile(std::string destination);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_; }
  const std::string& destination() const { return destination_; }

  // Writes all of `bytes`; throws Failure with the system's text for the destination.
  void write(const void* bytes, std::size_t size);

  // The permission bits the file gets when committed (default: 0666 less the umask).
  void set_mode(mode_t mode) { mode_ = mode; }

  // Closes the file and renames it over the destination.
  void commit();

 private:
  std::string destination_;
  std::string temporary_;
  int fd_ = -1;
  mode_t mode_;
  bool committed_ = false;
};

// The process's file-creation mask.
mode_t process_umask();

// Removes every temporary file that is still being written; called once as the program ends.
void remove_unfinished_files();

}  // namespace ombrix
