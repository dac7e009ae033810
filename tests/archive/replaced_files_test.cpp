// Files an extraction replaces: one whose content differs goes to the Trash first, an identical
// one is replaced alone, and the result text says what became of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/jobs.h"
#include "engine/discovery.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// What the Trash holds: each trashed file's content and the line of its .trashinfo that says
// where it came from.
std::map<std::string, std::string> trashed() {
  // The map is keyed by content, so two trashed files with the same content would show as one
  // entry; the value is the "Path=" line without its newline, such as
  // "Path=/tmp/x/out/report.csv".
  std::map<std::string, std::string> found;
  // With no files folder yet, the result is an empty map, which is what the tests expect when
  // nothing was trashed.
  if (!fs::exists(test_trash() + "/files")) return found;
  for (const fs::directory_entry& entry : fs::directory_iterator(test_trash() + "/files")) {
    const std::string name = entry.path().filename().string();
    // Each trashed file has an info file named after it with ".trashinfo" added.
    std::string info = read_file(test_trash() + "/info/" + name + ".trashinfo");
    const std::size_t path = info.find("Path=");
    found[read_file(entry.path().string())] = info.substr(path, info.find('\n', path) - path);
  }
  return found;
}

class ReplacedFilesTest : public ::testing::Test {
 protected:
  // The Trash is cleared only when trash_readable, so each test starts with an empty one.
  void TearDown() override {
    if (trash_readable) fs::remove_all(test_trash());
  }
  TempDir dir;
};

TEST_F(ReplacedFilesTest, AFileWithOtherContentGoesToTheTrashAnIdenticalOneDoesNot) {
  write_zip(dir / "a.zip", {{"docs/edited.txt", "as archived"}, {"same.txt", "unchanged"},
                            {"new.txt", "new"}});
  write_tar(dir / "a.tar.gz", {{"docs/edited.txt", "as archived"}, {"same.txt", "unchanged"},
                               {"new.txt", "new"}},
            TarCompression::gzip);
  std::vector<std::string> archives = {"a.zip", "a.tar.gz"};
  // The 7z case runs only when a 7-Zip is found; the ZIP and TAR cases always run.
  if (find_7zip()) {
    write_file(dir / "src/docs/edited.txt", "as archived");
    write_file(dir / "src/same.txt", "unchanged");
    write_file(dir / "src/new.txt", "new");
    // Running inside src with relative names stores the members as docs/edited.txt, same.txt and
    // new.txt, the same names the ZIP and TAR hold.
    run_7z({"a", "-t7z", "../a.7z", "docs", "same.txt", "new.txt"}, dir / "src");
    archives.push_back("a.7z");
  }
  for (const std::string& archive : archives) {
    // A destination per archive keeps one extraction from seeing files another left behind.
    const std::string dest = dir / ("out-" + archive);
    // edited.txt exists with other content and same.txt with the same content; new.txt is absent,
    // so 2 files count as replaced, 1 goes to the Trash and new.txt counts as neither.
    write_file(dest + "/docs/edited.txt", "the user's own work");
    write_file(dest + "/same.txt", "unchanged");

    // true here and false in the next test turn the trashing on and off.
    ReplacedFiles replaced(true);
    EXPECT_EQ(jobs::extract({dir / archive, dest, std::nullopt, std::nullopt, &replaced}),
              "Extracted successfully to:\n" + dest +
                  "\n\nReplaced 2 files that already existed; 1 with other content is in the "
                  "Trash.")
        << archive;
    EXPECT_EQ(read_file(dest + "/docs/edited.txt"), "as archived");
    if (trash_readable) {
      EXPECT_EQ(trashed(), (std::map<std::string, std::string>{
                               {"the user's own work", "Path=" + dest + "/docs/edited.txt"}}))
          << archive;
      // Clearing the Trash after each archive makes the next check see only that archive's trashed
      // file.
      fs::remove_all(test_trash());
    }
  }
}

// The command line's --no-trash, and a single stream, whose one file is replaced the same way.
TEST_F(ReplacedFilesTest, WithoutTheTrashFilesAreReplacedOutright) {
  write_compressed(dir / "report.csv.gz", "new figures", TarCompression::gzip);
  write_file(dir / "out/report.csv", "old figures");
  ReplacedFiles replaced(false);
  EXPECT_EQ(jobs::extract({dir / "report.csv.gz", dir / "out", std::nullopt, std::nullopt,
                           &replaced}),
            "Extracted successfully to:\n" + dir / "out" +
                "\n\nReplaced 1 file that already existed.");
  EXPECT_EQ(read_file(dir / "out/report.csv"), "new figures");
  if (trash_readable) {
    EXPECT_TRUE(trashed().empty());
  }

  // A second extraction into the same folder, now with trashing on; the edit makes the content
  // differ again, so the file must land in the Trash.
  ReplacedFiles into_trash(true);
  write_file(dir / "out/report.csv", "edited again");
  EXPECT_EQ(jobs::extract({dir / "report.csv.gz", dir / "out", std::nullopt, std::nullopt,
                           &into_trash}),
            "Extracted successfully to:\n" + dir / "out" +
                "\n\nReplaced 1 file that already existed; 1 with other content is in the Trash.");
  EXPECT_EQ(read_file(dir / "out/report.csv"), "new figures");
  if (trash_readable) {
    EXPECT_EQ(trashed(), (std::map<std::string, std::string>{
                             {"edited again", "Path=" + dir / "out/report.csv"}}));
  }
}

}  // namespace
}  // namespace ombrix::testing
