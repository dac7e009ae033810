#pragma once

#include <filesystem>
#include <string>

#include "base/platform.h"

namespace ombrix::testing {

// A fresh folder for one test, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `relative` (UTF-8) below the folder, as UTF-8 text.
  std::string operator/(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// The Trash the tests' replaced files go to (below the tests' own XDG_DATA_HOME): its "files"
// and "info" folders. POSIX systems only, where `trash_readable`: Windows' Recycle Bin belongs
// to the shell, and Wine's lies below the XDG_DATA_HOME of the system it runs on, which
// scripts/windows-build makes a folder of the tests' own.
std::string test_trash();
inline constexpr bool trash_readable = this_platform == Platform::posix;

}  // namespace ombrix::testing
