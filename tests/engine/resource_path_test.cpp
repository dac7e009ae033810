/*
 * Checks where the program's resource folder is. It is share/ombrix beside the bin folder holding
 * the executable when that is a directory, and otherwise the executable's own folder. It also
 * checks that resource_path joins a name to that folder.
 */
#include "engine/resource_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/platform.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

TEST(ResourcePathTest, AnInstalledProgramUsesItsShareFolderOtherwiseItsOwnFolder) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "installed/bin");
  std::filesystem::create_directories(tmp / "installed/share/ombrix");
  std::filesystem::create_directories(tmp / "bare/bin");
  std::filesystem::create_directories(tmp / "bare/share");
  testing::write_file(tmp / "file/share/ombrix", "not a folder");
  std::filesystem::create_directories(tmp / "file/bin");
  std::filesystem::create_directories(tmp / "unpacked/tools");
  std::filesystem::create_directories(tmp / "unpacked/share/ombrix");

  struct Case {
    std::string executable;
    std::string expected;
  };
  // Paths as the system gives them, with the platform's separators.
  auto at = [&](const std::string& relative) { return testing::native(tmp / relative); };
  // bare has no share/ombrix, and file has one that is a regular file. unpacked has one, but its
  // program is not in a folder named bin. Each of these falls back to the executable's folder.
  const std::vector<Case> cases = {
      {at("installed/bin/ombrix"), at("installed/share/ombrix")},
      {at("bare/bin/ombrix"), at("bare/bin")},
      {at("file/bin/ombrix"), at("file/bin")},
      {at("unpacked/tools/ombrix"), at("unpacked/tools")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detail::resource_dir_for(c.executable), c.expected) << c.executable;
}

TEST(ResourcePathTest, ResourcePathJoinsTheNameToTheFolderBesideTheProgram) {
  // The build places the window's pictures beside its programs, this test program included.
  EXPECT_TRUE(std::filesystem::is_regular_file(resource_path("ombrix_logo.png")))
      << resource_path("ombrix_logo.png");
  // The join happens whether or not the file exists, using the platform's separator.
  EXPECT_EQ(resource_path("no such file"),
            resource_dir() + path_separator(this_platform) + "no such file");
}

}  // namespace
}  // namespace ombrix
