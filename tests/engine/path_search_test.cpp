/*
 * Checks find_on_search_path, which walks PATH in order and returns the first entry holding the
 * named program, as that entry joined to the name. The Windows test and the POSIX tests differ in
 * separators and in how the current folder is treated. Each platform compiles only its own tests.
 */
#include "engine/path_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/scoped_cwd.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

#ifdef _WIN32
// Windows: PATH split at ";", quotes dropped, names with their ".exe", and the current folder
// never searched first (a program dropped there must not pass for 7-Zip).
TEST(PathSearchTest, FindsTheFirstFileInPathOrderButNeverInTheCurrentFolder) {
  TempDir tmp;
  testing::write_file(tmp / "first/tool.exe", "MZ");
  testing::write_file(tmp / "second/tool.exe", "MZ");
  testing::write_file(tmp / "here/tool.exe", "MZ");
  std::filesystem::create_directories(tmp / "folder/tool.exe");  // a folder is no program
  // The current folder holds tool.exe too, and no case, not even an empty PATH, may return it.
  testing::ScopedCwd cwd(tmp.path() / "here");
  struct Case {
    std::string path_value;
    std::optional<std::string> expected;
  };
  // A folder named tool.exe is skipped, and quotes around an entry are dropped. Empty entries and
  // a missing folder are passed over, and a trailing backslash is not doubled. A PATH of only the
  // folder, or an empty PATH, finds nothing.
  const std::vector<Case> cases = {
      {tmp / "folder" + ";" + tmp / "first" + ";" + tmp / "second", tmp / "first\\tool.exe"},
      {"\"" + tmp / "second" + "\";" + tmp / "first", tmp / "second\\tool.exe"},
      {";" + tmp / "missing" + ";;" + tmp / "second\\", tmp / "second\\tool.exe"},
      {tmp / "folder", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv path("PATH", c.path_value);
    EXPECT_EQ(find_on_search_path("tool.exe"), c.expected) << "PATH=" << c.path_value;
  }
}
#else
// Writes a shell script with mode 0755, the form the POSIX search accepts.
void write_program(const std::string& path) {
  testing::write_file(path, "#!/bin/sh\n");
  chmod(path.c_str(), 0755);
}

TEST(PathSearchTest, FindsTheFirstExecutableRegularFileInPathOrder) {
  TempDir tmp;
  testing::write_file(tmp / "plain/tool", "#!/bin/sh\n");    // not executable
  std::filesystem::create_directories(tmp / "folder/tool");  // a folder, searchable
  write_program(tmp / "first/tool");
  write_program(tmp / "second/tool");
  std::filesystem::create_directories(tmp / "linked");
  // A link to the second tool, which the search returns under the link's own path.
  std::filesystem::create_symlink(tmp / "second/tool", tmp / "linked/tool");
  std::filesystem::create_directories(tmp / "empty");

  struct Case {
    std::string path_value;
    std::optional<std::string> expected;
  };
  // In the first case the plain file without execute bits and the folder are both skipped. A
  // trailing slash on an entry is not doubled, and a missing folder is passed over.
  const std::vector<Case> cases = {
      {tmp / "plain" + ":" + tmp / "folder" + ":" + tmp / "first" + ":" + tmp / "second",
       tmp / "first/tool"},
      {tmp / "second" + ":" + tmp / "first", tmp / "second/tool"},
      {tmp / "second/" + ":" + tmp / "first", tmp / "second/tool"},
      {tmp / "missing" + ":" + tmp / "linked", tmp / "linked/tool"},
      {tmp / "plain" + ":" + tmp / "folder" + ":" + tmp / "empty", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv path("PATH", c.path_value);
    EXPECT_EQ(find_on_search_path("tool"), c.expected) << "PATH=" << c.path_value;
  }
}

TEST(PathSearchTest, AnEmptyPathEntryStandsForTheCurrentFolder) {
  TempDir tmp;
  write_program(tmp / "here/tool");
  std::filesystem::create_directories(tmp / "empty");
  testing::ScopedCwd cwd(tmp.path() / "here");

  // A leading, trailing or doubled colon, or an empty PATH, each gives an empty entry. The result
  // is then the relative ./tool, not an absolute path.
  for (const std::string& path_value : {":" + tmp / "empty", tmp / "empty" + ":",
                                        tmp / "empty" + "::" + tmp / "empty", std::string()}) {
    ScopedEnv path("PATH", path_value);
    EXPECT_EQ(find_on_search_path("tool"), "./tool") << "PATH=" << path_value;
  }
  ScopedEnv path("PATH", tmp / "empty");
  EXPECT_EQ(find_on_search_path("tool"), std::nullopt) << "the current folder is not implied";
}

TEST(PathSearchTest, WithoutPathTheSystemDefaultPathIsSearched) {
  // PATH is held by ScopedEnv before unsetenv removes it. The search therefore sees no PATH at
  // all, unlike the empty value above, which finds ./tool.
  ScopedEnv path("PATH", "restored afterwards");
  unsetenv("PATH");
  const std::optional<std::string> sh = find_on_search_path("sh");
  ASSERT_TRUE(sh.has_value());
  // Either place is accepted, since systems differ on where sh lives.
  EXPECT_TRUE(*sh == "/bin/sh" || *sh == "/usr/bin/sh") << *sh;
}

#endif

}  // namespace
}  // namespace ombrix
