// The destination check: which names may be extracted into D, with links already on disk.
#include "archive/safety/destination_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/failure.h"
#include "base/paths.h"
#include "base/platform.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* unsafe = "Unsafe path found inside archive; extraction stopped.";

bool allowed(DestinationCheck& check, const std::string& name) {
  try {
    check.check(name);
    return true;
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), unsafe) << name;
    return false;
  }
}

// A path in the form the check resolves to: "/" between components, the root first.
std::string generic(const std::string& path) { return filesystem_path(path).generic_string(); }

// D holds: sub/ (a folder), inside -> sub (a link that stays in D), outside -> the folder
// beside D, loop_a <-> loop_b (a link loop), up -> .. (a link to D's parent).
class DestinationCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dest);
    fs::create_directories(sibling);
    fs::create_directories(dest + "/sub");
#ifndef _WIN32  // Wine makes no links; the cases that need them are POSIX-only
    fs::create_directory_symlink("sub", dest + "/inside");
    fs::create_directory_symlink(sibling, dest + "/outside");
    fs::create_symlink("loop_b", dest + "/loop_a");
    fs::create_symlink("loop_a", dest + "/loop_b");
    fs::create_directory_symlink("..", dest + "/up");
#endif
  }
  TempDir dir;
  std::string dest = dir / "D";
  std::string sibling = dir / "D-evil";
};

TEST_F(DestinationCheckTest, NamesInsideAndOutsideTheDestination) {
  struct Case {
    std::string name;
    bool allowed;
  };
  std::vector<Case> cases = {
      {"a.txt", true},
      {"docs/", true},
      {"new/deep/file.txt", true},
      {".", true},           // D itself
      {"a/../b.txt", true},  // resolves inside D
      {"missing/../sub/x", true},
      {"../evil.txt", false},
      {"../D-evil/x", false},  // a sibling whose name starts with D's name
      {"a/../../evil.txt", false},
      {"..", false},
      {"/etc/passwd", false},  // an absolute name replaces D
      {dest + "/abs-inside.txt", true},
      {std::string(5000, 'n') + "/x", false},
  };
  std::string accented;  // 200 characters, 400 bytes: a name of 200 UTF-16 units
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
#ifdef _WIN32  // "\\" separates too; a drive or a share at the start replaces D; a device name
               // leads out of D wherever it stands; a name has at most 255 UTF-16 units
  cases.insert(cases.end(), {{"..\\evil.txt", false},
                             {"a\\..\\b.txt", true},
                             {"sub\\..\\..\\D-evil\\x", false},
                             {"C:\\Windows\\x", false},
                             {"C:x", false},
                             {"\\\\server\\share\\x", false},
                             {"//?/C:/x", false},
                             {"\\x", false},
                             {"CON", false},
                             {"docs/nul.txt", false},
                             {"Com1.log/x", false},
                             {"console.txt", true},
                             {std::string(255, 'n'), true},
                             {std::string(256, 'n'), false},
                             {accented, true}});
#else
  cases.insert(cases.end(),
               {{"inside/x.txt", true},          // a link that stays in D
                {"outside/x.txt", false},        // a link inside D that points outside
                {"outside", false},
                {"up/D-evil/x", false},
                {"up/D/x", true},                 // back into D through its parent
                {"missing/../outside/x", false},  // ".." must not hide a link met afterwards
                {"loop_a/x", false},  // cannot be resolved: refused, never taken as written
                {"..\\evil.txt", true},  // one name, backslashes and all
                {"CON", true},
                {std::string(255, 'n'), true},
                {std::string(256, 'n'), false},  // longer than a name can be
                {accented, false}});              // 400 bytes: longer than a name can be
#endif
  DestinationCheck check(dest);
  for (const Case& c : cases) EXPECT_EQ(allowed(check, c.name), c.allowed) << c.name;
}

TEST_F(DestinationCheckTest, DestinationGivenThroughALinkOrWithATrailingSlash) {
  std::vector<std::string> given_forms = {dest + "/", dir / "D/sub/.."};
#ifndef _WIN32  // symbolic links as POSIX systems make them
  fs::create_directory_symlink(dest, dir / "via-link");
  given_forms.push_back(dir / "via-link");
#endif
  for (const std::string& given : given_forms) {
    DestinationCheck check(given);
    EXPECT_EQ(check.real_destination(), generic(utf8_path(fs::canonical(dest)))) << given;
    EXPECT_TRUE(allowed(check, "a.txt")) << given;
    EXPECT_FALSE(allowed(check, "../D-evil/x")) << given;
    if (this_platform == Platform::posix) {
      EXPECT_FALSE(allowed(check, "outside/x")) << given;
    }
  }
}

TEST(DestinationCheckRoot, EverythingBelowTheRootPasses) {
  // On Windows "/" is the root of the current folder's drive.
  DestinationCheck check("/");
  EXPECT_EQ(check.real_destination(), generic(utf8_path(fs::current_path().root_path())));
  EXPECT_TRUE(allowed(check, "usr/x"));
  EXPECT_TRUE(allowed(check, "../x"));  // ".." at the root stays at the root
}

TEST(DestinationCheckMissing, AFolderThatDoesNotExistYetIsTakenAsWritten) {
  TempDir dir;
  DestinationCheck check(dir / "not/yet");
  EXPECT_EQ(check.real_destination(), generic(utf8_path(fs::canonical(dir.path()))) + "/not/yet");
  EXPECT_TRUE(allowed(check, "x"));
  EXPECT_FALSE(allowed(check, "../x"));
}

}  // namespace
}  // namespace ombrix::testing
