// The window's command line: which row acts on which arguments, and what each leaves behind.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// Every case starts in a folder holding: Reports/ (with r.txt), archive.zip (one entry), and
// plain.txt; relative paths are taken against it.
class CommandLineTest : public ::testing::Test {
 protected:
  // Changing into the folder makes every relative argument in a case resolve against it, for
  // example "archive.zip" becomes dir/archive.zip.
  void SetUp() override {
    write_file(dir / "Reports/r.txt", "report");
    write_zip(dir / "archive.zip", {{"inside.txt", "in"}});
    write_file(dir / "plain.txt", "not an archive");
    fs::current_path(dir.path());
  }
  TempDir dir;
};

TEST_F(CommandLineTest, ArgumentsThatMatchNoRowDoNothing) {
  // Each case must match no row: a missing argument, a file or missing path where a folder is
  // expected, a folder given to --extract or as a bare argument, an upper-case switch, and the "="
  // form.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--zip-folder"},
      {"--zip-folder", "plain.txt"},
      {"--zip-folder", "missing"},
      {"--extract", "Reports"},
      {"--open-here", "plain.txt"},
      {"Reports"},
      {"--ZIP-FOLDER", "Reports"},
      {"--zip-folder=Reports"},
  };
  for (const std::vector<std::string>& args : cases) {
    WindowHarness harness(args);
    // Nothing happening cannot be waited for, so the loop pumps for a fixed time and then checks
    // that nothing appeared.
    harness.pump_for(std::chrono::milliseconds(300));
    // The argument count is printed as a hint to which case failed.
    EXPECT_TRUE(harness.dialogs().empty()) << args.size();
    EXPECT_EQ(harness.window().status(), "Ready");
    EXPECT_EQ(harness.window().path_line(), "No archive open");
    EXPECT_FALSE(fs::exists(dir / "Reports.zip"));
  }
}

// A file manager may hand over an archive that is gone by now: that is said, not ignored.
TEST_F(CommandLineTest, AnArchiveThatDoesNotExistGetsAnErrorBoxNamingIt) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"gone.zip"}, std::vector<std::string>{"--extract", "gone.zip"}}) {
    WindowHarness harness(args);
    harness.wait_for_message_boxes(1);
    EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "error");
    // The relative "gone.zip" is reported as an absolute path joined to the current folder.
    EXPECT_EQ(harness.message_boxes()[0].option("-message"),
              "This archive was not found:\n" + dir / "gone.zip");
    EXPECT_EQ(harness.window().path_line(), "No archive open");
  }
}

TEST_F(CommandLineTest, OpenHereShowsTheAbsoluteFolderOnly) {
  // The dot segments and trailing slash are resolved to dir/Reports; the extra "ignored" argument
  // changes nothing, and no archive is opened.
  WindowHarness harness({"--open-here", "./Reports/../Reports/", "ignored"});
  harness.pump_until([&] { return harness.window().status() != "Ready"; });
  EXPECT_EQ(harness.window().status(), "Working folder: " + dir / "Reports");
  EXPECT_EQ(harness.window().path_line(), "No archive open");
  EXPECT_FALSE(harness.window().archive().has_value());
}

TEST_F(CommandLineTest, BareFileOpensTheFirstOnly) {
  WindowHarness harness({"archive.zip", "plain.txt"});
  harness.pump_until([&] { return harness.window().status() == "1 item(s)"; });
  EXPECT_EQ(harness.window().status(), "1 item(s)");
  EXPECT_EQ(harness.window().path_line(), dir / "archive.zip");
}

// A switch whose own row fails is tested as a file name in its own right.
TEST_F(CommandLineTest, FailedSwitchRowFallsBackToAFileOfThatName) {
  // A ZIP whose file name is the switch itself: --zip-folder fails on plain.txt, which is not a
  // folder, so the window opens the file "--zip-folder" and lists odd.txt.
  write_zip(dir / "--zip-folder", {{"odd.txt", "odd"}});
  WindowHarness harness({"--zip-folder", "plain.txt"});
  harness.pump_until([&] { return harness.window().status() == "1 item(s)"; });
  EXPECT_EQ(harness.window().path_line(), dir / "--zip-folder");
  EXPECT_EQ(harness.rows().at(0).at(0), "odd.txt");
}

TEST_F(CommandLineTest, ZipFolderCompressesBesideTheFolder) {
  // The trailing slash does not change the archive's name (Reports.zip, beside the folder), and
  // entry names keep the folder's own name, as in "Reports/r.txt".
  WindowHarness harness({"--zip-folder", "Reports/", dir / "plain.txt"});
  harness.wait_for_message_boxes(1);
  const std::string zip_path = dir / "Reports.zip";
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Folder compressed successfully:\n" + zip_path);
  // The new ZIP is shown as Open Archive shows it, and Test Archive tests that one.
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().archive(), zip_path);
  EXPECT_EQ(harness.window().path_line(), zip_path);
  EXPECT_EQ(harness.window().members(), (std::vector<std::string>{"Reports/r.txt"}));
  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(harness.message_boxes()[1].option("-message"),
            "Archive test passed. No errors were found.");
  // Reads the result with libzip directly, independently of the window.
  int error = 0;
  zip_t* made = zip_open(zip_path.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(zip_get_name(made, 0, 0), "Reports/r.txt");
  zip_discard(made);
}

TEST_F(CommandLineTest, ZipFolderAsksBeforeReplacing) {
  write_file(dir / "Reports.zip", "old");
  {
    WindowHarness harness({"--zip-folder", "Reports"});
    harness.queue_answer("no");
    harness.pump_until([&] { return !harness.dialogs().empty(); });
    // The extra pump shows that no second dialog follows a "no" and that the old file is left
    // alone.
    harness.pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(harness.dialogs()[0].option("-message"),
              "This archive already exists:\n" + dir / "Reports.zip" + "\n\nReplace it?");
    EXPECT_EQ(harness.dialogs().size(), 1u);
    EXPECT_EQ(read_file(dir / "Reports.zip"), "old");
    EXPECT_EQ(harness.window().status(), "Ready");
  }
  WindowHarness harness({"--zip-folder", "Reports"});
  harness.queue_answer("yes");
  // The two boxes are the replace question and the success message.
  harness.wait_for_message_boxes(2);
  EXPECT_NE(read_file(dir / "Reports.zip"), "old");
}

TEST_F(CommandLineTest, ExtractOpensThenExtractsEverything) {
  fs::create_directory(dir / "out");
  WindowHarness harness({"--extract", "archive.zip"});
  // This answer goes to the folder chooser, the only dialog asked before extraction.
  harness.queue_answer(dir / "out");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.dialogs()[0].option("-title"), "Choose extraction folder");
  EXPECT_EQ(harness.window().path_line(), dir / "archive.zip");
  EXPECT_EQ(read_file(dir / "out/inside.txt"), "in");
}

// A file that cannot be listed ends with an error box and no folder dialog, yet the path line
// still names it.
TEST_F(CommandLineTest, ExtractOfAnUnlistableFileStopsAtTheListing) {
  WindowHarness harness({"--extract", "plain.txt"});
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "error");
  harness.pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(harness.dialogs().size(), 1u);  // no folder dialog followed
  EXPECT_EQ(harness.window().path_line(), dir / "plain.txt");
}

}  // namespace
}  // namespace ombrix::testing
