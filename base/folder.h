#pragma once

#include <cstdint>
#include <string>

#include "base/file_descriptor.h"

namespace ombrix {

// A file being written in a folder before it gets its name.
struct NewFile {
  FileDescriptor fd;
  std::string hidden_name;  // empty while the file has no name at all
};

// An open folder, and the calls made relative to it: how extraction and new files reach the file
// system below a folder the user chose, never by a path that the system resolves anew (a folder
// swapped for a link meanwhile cannot redirect them).
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder at `path`, links followed (a folder the user chose). Throws Failure with the
  // system's text, naming `shown_as`.
  static Folder open(const std::string& path, const std::string& shown_as);

  // What stands at a name in the folder.
  enum class Child { folder, missing, link, other };

  // Opens the child folder `name` into `child` without following a link there; anything else
  // that stands there says what it is instead. Throws Failure with the system's text, naming
  // `shown_as`, when it cannot be opened for another reason.
  Child open_child(const std::string& name, Folder& child, const std::string& shown_as) const;

  // Makes the child folder `name`: false when something stands there already. Throws Failure
  // with the system's text, naming `shown_as`.
  bool make_child(const std::string& name, const std::string& shown_as) const;

  // The target of the link `name`. Throws Failure with the system's text.
  std::string link_target(const std::string& name, const std::string& shown_as) const;

  // Removes the child folder `name` if it is empty; a folder in use stays.
  void remove_empty_child(const std::string& name) const;

  // Sets the folder's own modification time.
  void set_modification_time(std::int64_t seconds, long nanoseconds,
                             const std::string& shown_as) const;

  // A new file in the folder, without a name where the file system allows it (then nothing of
  // it stays if the program ends before name_file), else under a hidden name made from `name`.
  // Throws Failure with the system's text, naming `shown_as`.
  NewFile create_file(const std::string& name, const std::string& shown_as) const;

  // Closes the file and gives it `name`, replacing what stood there (a link there is replaced,
  // not followed). Throws Failure with the system's text, naming `shown_as`.
  void name_file(NewFile& file, const std::string& name, const std::string& shown_as) const;

  // Opens the regular file `name` for reading without following a link there; an invalid
  // descriptor when no regular file stands there. Throws Failure with the system's text,
  // naming `shown_as`, when it cannot be opened for another reason.
  FileDescriptor open_child_file(const std::string& name, const std::string& shown_as) const;

  // Moves the file `from_name` of the folder `from` here as `name`, replacing what stood there
  // (a link there is replaced, not followed). Both folders lie on one file system. Throws
  // Failure with the system's text, naming `shown_as`.
  void take_file(const Folder& from, const std::string& from_name, const std::string& name,
                 const std::string& shown_as) const;

  // Removes the hidden name of a file that will not be named.
  void remove_file(const std::string& hidden_name) const;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  FileDescriptor fd_;
#endif
};

}  // namespace ombrix
