// The extraction commands as the user drives them: selection, dialogs, password question, outcome.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// The same check runs twice, once with no archive open and once after a listing, so the selection
// message must appear whether or not an archive exists, and the status line must stay as it was in
// both rounds.
TEST(ExtractWindow, NothingSelectedAsksForASelection) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"a.txt", "a"}});
  for (bool with_archive : {false, true}) {
    WindowHarness harness;
    if (with_archive) harness.window().open_archive(dir / "a.zip");
    // With an archive, this lets the listing job finish so that status_before holds the settled
    // item count rather than a busy label.
    harness.wait_for_jobs();
    const std::string status_before = harness.window().status();
    harness.invoke(".footer.extract");
    // Only one dialog, the info box: with nothing selected no folder dialog is opened.
    ASSERT_EQ(harness.dialogs().size(), 1u);
    EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "info");
    EXPECT_EQ(harness.message_boxes()[0].option("-message"), "Select one or more files first.");
    EXPECT_EQ(harness.window().status(), status_before);
  }
}

// pump_for gives any queued event time to run, so an empty dialog list and an unchanged "Ready"
// show that the command did nothing at all.
TEST(ExtractWindow, ExtractAllWithoutArchiveDoesNothing) {
  WindowHarness harness;
  harness.invoke(".toolbar.extractall");
  harness.pump_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(harness.dialogs().empty());
  EXPECT_EQ(harness.window().status(), "Ready");
}

TEST(ExtractWindow, CancelledFolderDialogWritesNothing) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"a.txt", "a"}});
  WindowHarness harness;
  harness.window().open_archive(dir / "a.zip");
  harness.wait_for_jobs();
  // An empty queued answer makes the folder dialog return as if cancelled.
  harness.queue_answer("");
  harness.invoke(".toolbar.extractall");
  harness.pump_for(std::chrono::milliseconds(50));
  ASSERT_EQ(harness.dialogs().size(), 1u);
  EXPECT_EQ(harness.dialogs()[0].kind, "folder");
  EXPECT_EQ(harness.dialogs()[0].option("-title"), "Choose extraction folder");
  // The status still shows the listing's item count, so the cancel started no job.
  EXPECT_EQ(harness.window().status(), "1 item(s)");
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

TEST(ExtractWindow, OmbrixUnzipOpensListsAndExtractsEverything) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/a.txt", "alpha"}, {"b.txt", "beta"}});
  const std::string dest = dir / "out";
  fs::create_directory(dest);
  WindowHarness harness;
  // Answers are used in order: the archive path goes to the open dialog and dest to the folder
  // dialog that follows the listing.
  harness.queue_answer(dir / "a.zip");
  harness.queue_answer(dest);
  harness.invoke(".toolbar.unzip");
  // The folder is asked for once the listing is shown.
  harness.pump_until([&] { return harness.window().status() == "Extracting…"; });
  // The "Extracting…" status only shows that the job has started; the success box marks its end.
  harness.wait_for_message_boxes(1);

  std::vector<DialogCall> dialogs = harness.dialogs();
  EXPECT_EQ(dialogs[0].kind, "open");
  EXPECT_EQ(dialogs[0].option("-title"), "Select archive to unzip");
  EXPECT_EQ(dialogs[1].kind, "folder");
  // Three rows: the directory entry docs/ is a row of its own beside the two files.
  EXPECT_EQ(harness.rows().size(), 3u);
  // The success text puts the destination after a newline, and the status line repeats it exactly.
  EXPECT_EQ(harness.message_boxes()[0].option("-message"), "Extracted successfully to:\n" + dest);
  EXPECT_EQ(harness.window().status(), "Extracted successfully to:\n" + dest);
  EXPECT_EQ(read_file(dest + "/docs/a.txt"), "alpha");
  EXPECT_EQ(read_file(dest + "/b.txt"), "beta");
}

TEST(ExtractWindow, OmbrixUnzipCancelledOrUnlistableStopsBeforeTheFolderDialog) {
  TempDir dir;
  TempDir bin;
  // This file is never read: PATH names an empty folder, so no engine is found and listing a .7z
  // fails.
  write_file(dir / "x.7z", "no engine reads this here");
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  // First round: the open dialog is cancelled, so no archive becomes current and nothing more is
  // asked.
  harness.queue_answer("");
  harness.invoke(".toolbar.unzip");
  EXPECT_EQ(harness.dialogs().size(), 1u);
  EXPECT_FALSE(harness.window().archive().has_value());

  // Second round: the listing fails, so an error box follows and no folder is asked for.
  harness.queue_answer(dir / "x.7z");
  harness.invoke(".toolbar.unzip");
  harness.wait_for_jobs();
  std::vector<DialogCall> dialogs = harness.dialogs();
  ASSERT_EQ(dialogs.size(), 3u);  // open, open, then the error box: no folder dialog
  EXPECT_EQ(dialogs[2].kind, "message");
  EXPECT_EQ(dialogs[2].option("-icon"), "error");
  EXPECT_EQ(harness.window().status(), "Operation failed");
}

// Only a selection that holds an encrypted entry brings the password question.
TEST(ExtractWindow, PasswordQuestionOnlyForEncryptedSelection) {
  TempDir dir;
  write_file(dir / "src/plain.txt", "open to all");
  write_file(dir / "src/secret.txt", "for your eyes only");
  // Two runs add to the same zip, plain.txt without a password and then secret.txt with ZipCrypto,
  // which gives one archive holding one entry of each kind.
  run_7z({"a", "-tzip", "../mixed.zip", "plain.txt"}, dir / "src");
  run_7z({"a", "-tzip", "-mem=ZipCrypto", "-pSECRET", "../mixed.zip",
                                 "secret.txt"}, dir / "src");
  const std::string dest = dir / "out";
  fs::create_directory(dest);

  WindowHarness harness;
  harness.window().open_archive(dir / "mixed.zip");
  harness.wait_for_jobs();
  ASSERT_EQ(harness.rows().size(), 2u);
  // Row order is not assumed: plain is the index of plain.txt and 1 - plain that of secret.txt. If
  // rows[0][0] is "secret.txt", plain is 1 and the secret row is 0.
  const std::size_t plain = harness.rows()[0][0] == "plain.txt" ? 0 : 1;

  // An unencrypted selection needs no password, so only the folder answer is queued.
  harness.select_rows({plain});
  harness.queue_answer(dest);
  harness.invoke(".footer.extract");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(read_file(dest + "/plain.txt"), "open to all");
  // Only the selected row is extracted, even though the archive holds an encrypted entry.
  EXPECT_FALSE(fs::exists(dest + "/secret.txt"));

  // Cancel ends the command quietly; an answer extracts.
  harness.select_rows({1 - plain});
  harness.queue_answer(dest);
  // The masked dialog is ended with "cancel", so the typed password is dropped; no box appears,
  // which is why the count is still 1 after pumping.
  harness.queue_masked_answer("SECRET", "cancel");
  harness.invoke(".footer.extract");
  harness.pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(harness.message_boxes().size(), 1u);
  EXPECT_FALSE(fs::exists(dest + "/secret.txt"));

  // The same selection again, now confirmed with "ok"; the second box reports success.
  harness.queue_answer(dest);
  harness.queue_masked_answer("SECRET", "ok");
  harness.invoke(".footer.extract");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(harness.message_boxes()[1].option("-message"), "Extracted successfully to:\n" + dest);
  EXPECT_EQ(read_file(dest + "/secret.txt"), "for your eyes only");
}

TEST(ExtractWindow, FailureShowsInErrorBoxAndNothingIsWritten) {
  TempDir dir;
  // The second entry's name climbs out of the destination with "../".
  write_zip(dir / "evil.zip", {{"good.txt", "fine"}, {"../evil.txt", "bad"}});
  const std::string dest = dir / "out";
  fs::create_directory(dest);
  WindowHarness harness;
  harness.window().open_archive(dir / "evil.zip");
  harness.wait_for_jobs();
  harness.queue_answer(dest);
  harness.invoke(".toolbar.extractall");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "error");
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Unsafe path found inside archive; extraction stopped.");
  EXPECT_EQ(harness.window().status(), "Operation failed");
  // Even good.txt is missing, so the unsafe name stops the whole extraction before any entry is
  // written.
  EXPECT_TRUE(fs::is_empty(dest));
  // Nothing lands beside the folder either, where "../evil.txt" would point.
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

// A double-click on a row extracts the selection; one on a heading or a column divider (where
// a column is fitted) does not.
TEST(ExtractWindow, DoubleClickExtractsTheSelectedRowsOnlyFromARow) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
  const std::string dest = dir / "out";
  fs::create_directory(dest);
  WindowHarness harness;
  harness.window().open_archive(dir / "a.zip");
  harness.wait_for_jobs();
  // Row 1 (two.txt) is selected before any click; the click below lands on row 0, so the result
  // shows that the selection, not the row under the pointer, is extracted.
  harness.select_rows({1});
  Tcl_Interp* interp = harness.interp();
  const std::string tree = harness.window().tree();
  // The script bound to <Double-1> on the tree is read so that it can be run with chosen
  // coordinates instead of real pointer events.
  const std::string binding = tcl::to_utf8(tcl::call(interp, {"bind", tree, "<Double-1>"}).get());
  // The lambda swaps %x and %y in that script for the given numbers and runs it at global level,
  // as Tk would for a real event.
  auto double_click = [&](int x, int y) {
    tcl::call(interp, {"uplevel", "#0",
                       tcl::call(interp, {"string", "map",
                                          tcl::list({"%x", x, "%y", y}), binding})});
  };
  // update lays out the tree so that the heading and the row boxes have real positions.
  tcl::call(interp, {"update"});
  double_click(20, 5);  // the heading
  harness.pump_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(harness.dialogs().empty());

  const std::vector<tcl::Obj> items = tcl::elements(interp, tcl::call(interp, {tree, "children", ""}));
  // bbox gives x, y, width and height of the first row; adding 5 to x and y puts the click inside
  // that row.
  const std::vector<tcl::Obj> box = tcl::elements(interp, tcl::call(interp, {tree, "bbox", items[0]}));
  harness.queue_answer(dest);
  double_click(std::stoi(tcl::to_utf8(box[0].get())) + 5, std::stoi(tcl::to_utf8(box[1].get())) + 5);
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(read_file(dest + "/two.txt"), "2");
  // one.txt is the row that was clicked but not selected, so it stays unwritten.
  EXPECT_FALSE(fs::exists(dest + "/one.txt"));
}

}  // namespace
}  // namespace ombrix::testing
