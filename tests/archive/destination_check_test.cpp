// The destination check: which names may be extracted into D, with links already on disk.
#include "archive/safety/destination_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/failure.h"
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

// D holds: sub/ (a folder), inside -> sub (a link that stays in D), outside -> the folder
// beside D, loop_a <-> loop_b (a link loop), up -> .. (a link to D's parent).
class DestinationCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dest);
    fs::create_directories(sibling);
    fs::create_directories(dest + "/sub");
    fs::create_directory_symlink("sub", dest + "/inside");
    fs::create_directory_symlink(sibling, dest + "/outside");
    fs::create_symlink("loop_b", dest + "/loop_a");
    fs::create_symlink("loop_a", dest + "/loop_b");
    fs::create_directory_symlink("..", dest + "/up");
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
  const std::vector<Case> cases = {
      {"a.txt", true},
      {"docs/", true},
      {"new/deep/file.txt", true},
      {".", true},           // D itself
      {"a/../b.txt", true},  // resolves inside D
      {"missing/../sub/x", true},
      {"inside/x.txt", true},  // a link that stays in D
      {"../evil.txt", false},
      {"../D-evil/x", false},  // a sibling whose name starts with D's name
      {"a/../../evil.txt", false},
      {"..", false},
      {"/etc/passwd", false},  // an absolute name replaces D
      {dest + "/abs-inside.txt", true},
      {"outside/x.txt", false},  // a link inside D that points outside
      {"outside", false},
      {"up/D-evil/x", false},
      {"up/D/x", true},                 // back into D through its parent
      {"missing/../outside/x", false},  // ".." must not hide a link met afterwards
      {"loop_a/x", false},              // cannot be resolved: refused, never taken as written
      {std::string(5000, 'n') + "/x", false},
  };
  DestinationCheck check(dest);
  for (const Case& c : cases) EXPECT_EQ(allowed(check, c.name), c.allowed) << c.name;
}

TEST_F(DestinationCheckTest, DestinationGivenThroughALinkOrWithATrailingSlash) {
  fs::create_directory_symlink(dest, dir / "via-link");
  for (const std::string& given : {dir / "via-link", dest + "/", dir / "D/sub/.."}) {
    DestinationCheck check(given);
    EXPECT_EQ(check.real_destination(), fs::canonical(dest).string()) << given;
    EXPECT_TRUE(allowed(check, "a.txt")) << given;
    EXPECT_FALSE(allowed(check, "../D-evil/x")) << given;
    EXPECT_FALSE(allowed(check, "outside/x")) << given;
  }
}

TEST(DestinationCheckRoot, EverythingBelowTheRootPasses) {
  DestinationCheck check("/");
  EXPECT_EQ(check.real_destination(), "/");
  EXPECT_TRUE(allowed(check, "usr/x"));
  EXPECT_TRUE(allowed(check, "../x"));  // ".." at the root stays at the root
}

TEST(DestinationCheckMissing, AFolderThatDoesNotExistYetIsTakenAsWritten) {
  TempDir dir;
  DestinationCheck check(dir / "not/yet");
  EXPECT_EQ(check.real_destination(), fs::canonical(dir.path()).string() + "/not/yet");
  EXPECT_TRUE(allowed(check, "x"));
  EXPECT_FALSE(allowed(check, "../x"));
}

}  // namespace
}  // namespace ombrix::testing
