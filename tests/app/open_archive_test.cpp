// Open Archive: the dialog, the rows, the item count, and what a failed listing leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(OpenArchive, FillsRowsPathLineAndItemCount) {
  TempDir dir;
  // 2048 bytes show as "2.0 KB" (2048 / 1024 with one decimal). A directory entry shows "0 B" in
  // both size columns and the kind "Folder"; a.txt's kind comes from its extension as "TXT", and
  // README, which has no extension, gets "File".
  write_zip(dir / "photos.zip", {{"docs/", ""}, {"docs/a.txt", std::string(2048, 'a')}, {"README", "hi"}});
  WindowHarness harness;
  harness.queue_answer(dir / "photos.zip");
  harness.invoke(".toolbar.open");
  harness.wait_for_jobs();

  std::vector<DialogCall> dialogs = harness.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, "open");
  EXPECT_EQ(dialogs[0].option("-title"), "Open archive");
  // The filetypes option is a Tcl list of {label patterns} pairs, with a catch-all "All files"
  // entry last.
  EXPECT_EQ(dialogs[0].option("-filetypes"),
            "{{All supported archives} {*.zip *.rar *.7z *.tar *.tgz *.tar.gz *.tbz2 *.tar.bz2 "
            "*.txz *.tar.xz *.tzst *.tar.zst *.gz *.bz2 *.xz}} {{All files} *}");
  EXPECT_EQ(harness.rows()[0], (std::vector<std::string>{"docs/", "0 B", "0 B", "Folder"}));
  EXPECT_EQ(harness.rows()[1][0], "docs/a.txt");
  EXPECT_EQ(harness.rows()[1][1], "2.0 KB");
  EXPECT_EQ(harness.rows()[1][3], "TXT");
  EXPECT_EQ(harness.rows()[2][3], "File");
  EXPECT_EQ(harness.window().members(),
            (std::vector<std::string>{"docs/", "docs/a.txt", "README"}));
  EXPECT_EQ(harness.window().status(), "3 item(s)");
  // The path line and archive() both hold the full path of the chosen file.
  EXPECT_EQ(harness.window().path_line(), dir / "photos.zip");
  EXPECT_EQ(harness.window().archive(), dir / "photos.zip");
}

TEST(OpenArchive, RelativePathBecomesAbsoluteAndReopeningReplacesRows) {
  TempDir dir;
  write_zip(dir / "one.zip", {{"a", "1"}, {"b", "2"}});
  write_zip(dir / "two.zip", {{"c", "3"}});
  std::filesystem::create_directory(dir / "sub");
  // Later relative paths resolve against dir; the process's working directory stays changed after
  // the test.
  std::filesystem::current_path(dir.path());
  WindowHarness harness;
  // "./sub/../one.zip" must come back as dir/one.zip: made absolute, with "." and ".." removed.
  harness.window().open_archive("./sub/../one.zip");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().archive(), dir / "one.zip");
  EXPECT_EQ(harness.rows().size(), 2u);
  harness.window().open_archive("two.zip");
  harness.wait_for_jobs();
  // Reopening replaces the rows rather than adding to them; one-byte content shows as "1 B" in
  // both size columns.
  EXPECT_EQ(harness.rows(), (Rows{{"c", "1 B", "1 B", "File"}}));
  EXPECT_EQ(harness.window().status(), "1 item(s)");
}

TEST(OpenArchive, CancelledDialogChangesNothing) {
  WindowHarness harness;
  // An empty answer cancels the open dialog; nothing is then listed or changed.
  harness.queue_answer("");
  harness.invoke(".toolbar.open");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.dialogs().size(), 1u);
  EXPECT_EQ(harness.window().path_line(), "No archive open");
  EXPECT_EQ(harness.window().status(), "Ready");
  EXPECT_FALSE(harness.window().archive().has_value());
  EXPECT_TRUE(harness.message_boxes().empty());
}

// A failed listing leaves the new file current and named, the table empty, and the status
// line saying the operation failed; the error box carries the failure's text unchanged.
TEST(OpenArchive, ListingFailureShowsErrorBoxAndLeavesEmptyTable) {
  TempDir dir;
  TempDir bin;
  write_zip(dir / "good.zip", {{"a", "1"}, {"b", "2"}});
  write_file(dir / "notes.7z", "not an archive the program reads itself");
  // PATH names an empty folder, so no engine is found for the .7z file.
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  // good.zip is opened first, so the empty table afterwards shows that the failed listing cleared
  // its rows.
  harness.window().open_archive(dir / "good.zip");
  harness.wait_for_jobs();
  harness.queue_answer(dir / "notes.7z");
  harness.invoke(".toolbar.open");
  harness.wait_for_jobs();

  std::vector<DialogCall> boxes = harness.message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].option("-icon"), "error");
  EXPECT_EQ(boxes[0].option("-title"), "Ombrix");
  EXPECT_EQ(boxes[0].option("-message"),
            "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; "
            "Ombrix never connects to the internet.");
  // The failed file still becomes the current archive and is named on the path line.
  EXPECT_EQ(harness.window().path_line(), dir / "notes.7z");
  EXPECT_EQ(harness.window().archive(), dir / "notes.7z");
  EXPECT_TRUE(harness.rows().empty());
  EXPECT_TRUE(harness.window().members().empty());
  EXPECT_EQ(harness.window().status(), "Operation failed");
}

TEST(OpenArchive, DamagedArchiveGivesTheReadersText) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"a.txt", "hello"}});
  std::string bytes = read_file(dir / "a.zip");
  // Break the central directory's first entry; the end record still points at it.
  std::size_t central = bytes.find("PK\x01\x02");
  bytes.replace(central + 28, 2, "\xff\xff");  // a name length that runs past the end
  write_file(dir / "a.zip", bytes);
  WindowHarness harness;
  harness.queue_answer(dir / "a.zip");
  harness.invoke(".toolbar.open");
  harness.wait_for_jobs();
  ASSERT_EQ(harness.message_boxes().size(), 1u);
  EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "error");
  // Only checks that some text is shown; the wording comes from the reader.
  EXPECT_FALSE(harness.message_boxes()[0].option("-message").empty());
  EXPECT_TRUE(harness.rows().empty());
  EXPECT_EQ(harness.window().status(), "Operation failed");
}

// Names that look like Tcl script are data: they show as named and run nothing.
TEST(OpenArchive, ScriptLikeNamesShowLiterallyAndRunNothing) {
  TempDir dir;
  const std::string witness = dir / "witness";
  // The names hold a command substitution, a variable reference, braces with a backslash, quotes
  // with a semicolon, and non-ASCII text. If the first name were evaluated as Tcl, it would create
  // the witness file.
  const std::vector<std::string> names = {"[exec touch " + witness + "]", "$env(HOME)", "{a} \\b",
                                          "\"quoted\" ;x", "naïve 日本語 😀.txt"};
  std::vector<ZipEntry> entries;
  for (const std::string& name : names) entries.push_back({name, "x"});
  write_zip(dir / "hostile.zip", entries);
  WindowHarness harness;
  harness.window().open_archive(dir / "hostile.zip");
  harness.wait_for_jobs();
  // The extra pumping gives any deferred script a chance to run before the witness file is
  // checked.
  harness.pump_for(std::chrono::milliseconds(50));
  Rows rows = harness.rows();
  ASSERT_EQ(rows.size(), names.size());
  // The reader turns a backslash into "/"; every other character stays.
  EXPECT_EQ(rows[0][0], names[0]);
  EXPECT_EQ(rows[1][0], "$env(HOME)");
  // The backslash in "{a} \\b" comes back as "/" while the braces and the space stay.
  EXPECT_EQ(rows[2][0], "{a} /b");
  EXPECT_EQ(rows[3][0], "\"quoted\" ;x");
  EXPECT_EQ(rows[4][0], "naïve 日本語 😀.txt");
  // The witness file is absent, so no name was run as a command.
  EXPECT_FALSE(std::filesystem::exists(witness));
}

}  // namespace
}  // namespace ombrix::testing
