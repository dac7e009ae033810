// TAR extraction: every chosen member checked first, links refused, then a data-only extraction.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "archive/tar/tar_extract.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// The two failure texts that many cases below expect.
constexpr const char* unsafe = "Unsafe path found inside archive; extraction stopped.";
constexpr const char* link_refused = "Archive contains a link that cannot be safely extracted.";

// T holds the destination D with a link L in it to the folder "outside"
// beside it, and a sibling folder "D-evil".
struct TarScene {
  // D-evil begins with D's name, so the case ../D-evil/x checks that containment is judged by
  // whole path parts and not by a text prefix.
  TarScene() {
    fs::create_directories(dest);
    write_file(dir / "outside/keep.txt", "keep");
    fs::create_directories(dir / "D-evil");
#ifndef _WIN32  // Wine makes no links; the cases that need L are POSIX-only
    fs::create_directory_symlink(dir / "outside", dest + "/L");
#endif
  }

  // Returns the failure text, empty on success, so each case compares one string.
  std::string extract(const std::optional<std::vector<std::string>>& names = std::nullopt) {
    return failure_text([&] { safe_tar_extract({tar, dest, names}, JobControl::unwatched()); });
  }

  TempDir dir;
  TempDir archives;  // apart, so that the trees compared hold only what extraction may touch
  std::string dest = dir / "D";
  std::string tar = archives / "a.tar";
};

// The fixture form of TarScene, for the TEST_F tests.
class TarExtraction : public ::testing::Test, public TarScene {};

// A regular file member; every other field keeps TarItem's default.
TarItem file(const std::string& name, const std::string& content) {
  return {.name = name, .content = content};
}

// Each case builds a fresh scene. The whole temp folder, outside and D-evil included, must then
// equal its earlier snapshot plus the expected files under D. Special files are refused only when
// reached, after a.txt is written and before z.txt. A repeated name ends with its last copy.
// x/../y.txt writes y.txt and also leaves a folder x.
TEST(TarExtractionMembers, ChecksAndLinkRefusalComeBeforeAnyWrite) {
  // 250 characters do not fit the header's 100-byte link field, so the target is stored in a pax
  // header.
  const std::string long_target(250, 't');  // stored in a pax header
  struct Case {
    std::string label;
    std::vector<TarItem> items;
    std::optional<std::vector<std::string>> names;
    std::string failure;
    std::map<std::string, std::string> written;  // below D: files and contents, folders as "x/"
  };
  std::vector<Case> cases = {
      {"symbolic link",
       {file("a.txt", "a"), {.name = "link", .kind = TarKind::symlink, .target = "/etc/passwd"}},
       std::nullopt,
       link_refused,
       {}},
      {"symbolic link not chosen",
       {file("a.txt", "a"), {.name = "link", .kind = TarKind::symlink, .target = "/etc/passwd"}},
       std::vector<std::string>{"a.txt"},
       "",
       {{"a.txt", "a"}}},
      {"hard link",
       {file("a.txt", "a"), {.name = "hard", .kind = TarKind::hardlink, .target = "a.txt"}},
       std::nullopt,
       link_refused,
       {}},
      {"symbolic link in a pax header",
       {file("a.txt", "a"), {.name = "link", .kind = TarKind::symlink, .target = long_target}},
       std::nullopt,
       link_refused,
       {}},
      {"hard link in a pax header",
       {file("a.txt", "a"), {.name = "hard", .kind = TarKind::hardlink, .target = long_target}},
       std::nullopt,
       link_refused,
       {}},
      {"parent", {file("a.txt", "a"), file("../evil.txt", "bad")}, std::nullopt, unsafe, {}},
      {"absolute", {file("/tmp/ombrix-evil.txt", "bad")}, std::nullopt, unsafe, {}},
      {"sibling sharing D's name", {file("../D-evil/x", "bad")}, std::nullopt, unsafe, {}},
      {"the first failing member decides: link",
       {{.name = "link", .kind = TarKind::symlink, .target = "x"}, file("../x", "bad")},
       std::nullopt,
       link_refused,
       {}},
      {"the first failing member decides: name",
       {file("../x", "bad"), {.name = "link", .kind = TarKind::symlink, .target = "x"}},
       std::nullopt,
       unsafe,
       {}},
      {"a member for D itself",
       {{.name = ".", .kind = TarKind::folder, .perm = 0755},
        file("a.txt", "a"),
        file("sub/b.txt", "b")},
       std::nullopt,
       "",
       {{"a.txt", "a"}, {"sub/b.txt", "b"}}},
      {"inner dot-dots", {file("x/../y.txt", "y")}, std::nullopt, "", {{"x/", ""}, {"y.txt", "y"}}},
      {"device",
       {file("a.txt", "a"), {.name = "null", .kind = TarKind::char_device}, file("z.txt", "z")},
       std::nullopt,
       "Archive contains a special file that cannot be extracted: null",
       {{"a.txt", "a"}}},
      {"pipe",
       {file("a.txt", "a"), {.name = "pipe", .kind = TarKind::fifo}, file("z.txt", "z")},
       std::nullopt,
       "Archive contains a special file that cannot be extracted: pipe",
       {{"a.txt", "a"}}},
      {"repeated names",
       {file("a.txt", "one"), file("a.txt", "two")},
       std::vector<std::string>{"a.txt"},
       "",
       {{"a.txt", "two"}}},
      {"an empty choice is every member",
       {file("a.txt", "a"), file("b.txt", "b")},
       std::vector<std::string>{},
       "",
       {{"a.txt", "a"}, {"b.txt", "b"}}},
  };
#ifndef _WIN32  // symbolic links as POSIX systems make them
  cases.push_back({"through a link on disk", {file("L/x.txt", "bad")}, std::nullopt, unsafe, {}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TarScene scene;
    write_tar_items(scene.tar, c.items);
    const std::string root = scene.dir.path().string();
    // The snapshot covers the whole temp folder, so any write outside D also shows.
    const auto before = tree_of(root);

    EXPECT_EQ(scene.extract(c.names), c.failure);

    std::map<std::string, std::string> written;
    // A trailing '/' marks a folder; each expected entry becomes tree_of's text under "D/".
    for (const auto& [path, content] : c.written) {
      if (path.ends_with('/'))
        written["D/" + path.substr(0, path.size() - 1)] = "folder";
      else
        written["D/" + path] = "file: " + content;
    }
    EXPECT_EQ(tree_of(root), with_added(before, written));
  }
}

// A file there would be written over D, its temporary copy beside D: outside it.
TEST(TarExtractionMembers, AFileMemberNamingTheDestinationIsRefused) {
  // Both names resolve to D itself. The extraction fails with D's path and the reason, and it
  // writes nothing, not even a.txt.
  for (const std::string name : {".", "x/.."}) {
    SCOPED_TRACE(name);
    TarScene scene;
    write_tar_items(scene.tar, {file("a.txt", "a"), file(name, "bad")});
    const std::string root = scene.dir.path().string();
    const auto before = tree_of(root);
    EXPECT_EQ(scene.extract(), scene.dest + ": Is a directory");
    EXPECT_EQ(tree_of(root), before);
  }
}

// Choosing docs extracts only the folder row and not docs/a.txt, so choosing a folder's name does
// not bring in its members.
TEST_F(TarExtraction, AFolderRowMakesTheEmptyFolderOnly) {
  write_tar_items(tar, {{.name = "docs/", .kind = TarKind::folder}, file("docs/a.txt", "a")});
  EXPECT_EQ(extract(std::vector<std::string>{"docs"}), "");
  EXPECT_TRUE(fs::is_directory(dest + "/docs"));
  EXPECT_TRUE(fs::is_empty(dest + "/docs"));
}

#ifndef _WIN32  // POSIX permissions and owners
// For example, 04755 loses its setuid bit and becomes 0755, 0677 becomes 0644, 0000 becomes 0600
// and 0100 becomes 0700. Files belong to the effective user and group that run the test.
TEST_F(TarExtraction, PermissionsAreMadeSafeAndOwnersNotApplied) {
  struct Case {
    unsigned stored;
    unsigned expected;
  };
  const std::vector<Case> cases = {
      {0644, 0644}, {0755, 0755}, {04755, 0755}, {02755, 0755}, {01777, 0755},
      {0666, 0644}, {0677, 0644}, {0000, 0600},  {0100, 0700},  {0444, 0644},
  };
  // The folder is stored read-only at 0500, yet it is made with the mode that the umask gives,
  // checked below.
  std::vector<TarItem> items = {{.name = "locked/", .kind = TarKind::folder, .perm = 0500}};
  for (const Case& c : cases)
    items.push_back({.name = "f" + std::to_string(c.stored), .content = "x", .perm = c.stored});
  write_tar_items(tar, items);
  EXPECT_EQ(extract(), "");

  for (const Case& c : cases) {
    struct stat info {};
    ASSERT_EQ(stat((dest + "/f" + std::to_string(c.stored)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << c.stored;
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_gid, getegid());
  }
  struct stat folder {};
  ASSERT_EQ(stat((dest + "/locked").c_str(), &folder), 0);
  // umask can be read only by setting it, so it is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(folder.st_mode & 07777, 0777 & ~mask);
  // safe_file_mode is also called directly: 06777 gives 0755.
  EXPECT_EQ(safe_file_mode(06777), 0755u);
}
#endif

// docs/sub is created inside docs after docs, so the folder's time can match only if folder times
// are set after the folder's contents are written.
TEST_F(TarExtraction, ModificationTimesOfFilesAndFoldersAreRestored) {
  write_tar_items(tar, {{.name = "docs/", .kind = TarKind::folder, .mtime = 1'200'000'000},
                        {.name = "docs/a.txt", .content = "a", .mtime = 1'100'000'000},
                        {.name = "docs/sub/b.txt", .content = "b", .mtime = 1'000'000'000}});
  EXPECT_EQ(extract(), "");
  struct stat info {};
  ASSERT_EQ(stat((dest + "/docs/a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1'100'000'000);
  ASSERT_EQ(stat((dest + "/docs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, 1'200'000'000);  // although docs/sub was made inside it afterwards
}

TEST_F(TarExtraction, ExistingFilesAreReplaced) {
  write_file(dest + "/a.txt", "old");
  // Also checks that a gzip-compressed tar replaces an existing file.
  write_tar_items(tar, {file("a.txt", "new")}, TarCompression::gzip);
  EXPECT_EQ(extract(), "");
  EXPECT_EQ(read_file(dest + "/a.txt"), "new");
}

// Every header is read before anything is written, so a damaged compressed TAR writes nothing.
TEST_F(TarExtraction, TruncatedOrDamagedArchivesWriteNothing) {
  // b.txt is 200000 bytes, so the compressed stream is long enough to cut inside the member data.
  write_tar_items(tar, {file("a.txt", "a"), file("b.txt", std::string(200000, 'b'))},
                  TarCompression::gzip);
  const std::string sound = read_file(tar);
  write_file(dest + "/a.txt", "old");
  struct Case {
    std::string label;
    std::string bytes;
    std::string failure;
  };
  std::string flipped = sound;
  flipped[flipped.size() - 6] = static_cast<char>(~flipped[flipped.size() - 6]);  // the CRC
  const std::vector<Case> cases = {
      {"truncated", sound.substr(0, sound.size() / 2), "Unexpected end of gzip data."},
      {"wrong CRC", flipped, "incorrect data check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(tar, c.bytes);
    // The snapshot is taken in each case, so the old a.txt must keep its content through both
    // failures.
    const auto before = tree_of(dir.path().string());
    EXPECT_EQ(extract(), c.failure);
    EXPECT_EQ(tree_of(dir.path().string()), before);
  }
}

}  // namespace
}  // namespace ombrix::testing
