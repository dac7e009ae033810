// The creation commands as the user drives them: the order of questions, cancels, outcomes.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// Flattens the dialog log into "kind: text" strings, using the message for message boxes and the
// title for all other dialogs, so that a whole sequence can be compared in one assertion.
std::vector<std::string> kinds_and_titles(WindowHarness& harness) {
  std::vector<std::string> seen;
  for (const DialogCall& call : harness.dialogs())
    seen.push_back(call.kind + ": " +
                   (call.kind == "message" ? call.option("-message") : call.option("-title")));
  return seen;
}

// Builds a Tcl list in the form a multi-file open dialog returns, so that a path containing spaces
// stays a single element.
std::string as_list(const std::vector<std::string>& paths) {
  std::vector<tcl::Obj> words(paths.begin(), paths.end());
  return tcl::to_utf8(tcl::list(words).get());
}

// The answers of a creation command with one chosen file, no folder, and `destination` saved.
void choose_file_and_destination(WindowHarness& harness, const std::string& file,
                                 const std::string& destination) {
  harness.queue_answer(as_list({file}));
  harness.queue_answer("no");
  harness.queue_answer(destination);
}

TEST(CreateZipWindow, AsksInOrderThenMakesTheNewZipCurrent) {
  TempDir dir;
  write_file(dir / "Data/a.txt", "a");
  write_file(dir / "Data/Photos/x.jpg", "x");
  const std::string dest = dir / "new.zip";
  WindowHarness harness;
  // This queue follows the asked order: files, yes to a folder, the folder itself, the save path,
  // then no password.
  harness.queue_answer(as_list({dir / "Data/a.txt"}));
  harness.queue_answer("yes");
  harness.queue_answer(dir / "Data/Photos");
  harness.queue_answer(dest);
  harness.queue_answer("no");
  harness.invoke(".toolbar.zip");
  // The status changes as soon as the command is invoked, before the job finishes.
  EXPECT_EQ(harness.window().status(), "Creating ZIP…");
  // The three boxes are the folder question, the password question and the success message.
  harness.wait_for_message_boxes(3);

  EXPECT_EQ(kinds_and_titles(harness),
            (std::vector<std::string>{"open: Select files to add",
                                      "message: Do you also want to add a folder?",
                                      "folder: Select folder", "save: Save ZIP",
                                      "message: Protect this archive with a password?",
                                      "message: ZIP created successfully:\n" + dest}));
  DialogCall open = harness.dialogs()[0];
  EXPECT_EQ(open.option("-multiple"), "1");
  EXPECT_EQ(open.option("-filetypes"), "");
  DialogCall save = harness.dialogs()[3];
  EXPECT_EQ(save.option("-defaultextension"), ".zip");
  EXPECT_EQ(save.option("-filetypes"), "{{ZIP archive} *.zip}");
  // The new ZIP is shown as Open Archive shows it, and Test Archive tests that one.
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().archive(), dest);
  EXPECT_EQ(harness.window().path_line(), dest);
  // Files sit at the top level and the folder keeps only its own name ("Photos/"), so the sources'
  // parent folders are dropped; entries follow the selection order, files first.
  EXPECT_EQ(harness.window().members(), (std::vector<std::string>{"a.txt", "Photos/x.jpg"}));
  EXPECT_EQ(harness.window().status(), "2 item(s)");
  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(4);
  EXPECT_EQ(harness.message_boxes().back().option("-message"),
            "Archive test passed. No errors were found.");

  int error = 0;
  zip_t* made = zip_open(dest.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(zip_get_num_entries(made, 0), 2);
  EXPECT_STREQ(zip_get_name(made, 0, 0), "a.txt");
  EXPECT_STREQ(zip_get_name(made, 1, 0), "Photos/x.jpg");
  zip_discard(made);
}

TEST(CreateZipWindow, CancelsEndTheCommandQuietly) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  {  // no files and no folder
    WindowHarness harness;
    harness.queue_answer("");
    harness.queue_answer("no");
    harness.invoke(".toolbar.zip");
    EXPECT_EQ(kinds_and_titles(harness).size(), 2u);
    EXPECT_EQ(harness.window().status(), "Ready");
  }
  {  // the folder alone goes on to the save dialog, whose Cancel ends before the password
    WindowHarness harness;
    harness.queue_answer("");
    harness.queue_answer("yes");
    harness.queue_answer(dir.path().string());
    // An empty answer is the save dialog's Cancel, so no password question follows.
    harness.queue_answer("");
    harness.invoke(".toolbar.zip");
    EXPECT_EQ(kinds_and_titles(harness).back(), "save: Save ZIP");
    EXPECT_EQ(harness.window().status(), "Ready");
  }
}

TEST(CreateZipWindow, EmptyOrCancelledPasswordIsAnErrorAndNoJobStarts) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  // OK with empty text, Cancel and closing the window must all give the same error; boxes[2] comes
  // after the folder and password questions.
  for (const char* how : {"ok", "cancel", "close"}) {
    WindowHarness harness;
    choose_file_and_destination(harness, dir / "a.txt", dir / "new.zip");
    harness.queue_answer("yes");
    harness.queue_masked_answer("", how);
    harness.invoke(".toolbar.zip");
    // No success box is expected, so a fixed pump replaces waiting for one.
    harness.pump_for(std::chrono::milliseconds(100));
    std::vector<DialogCall> boxes = harness.message_boxes();
    ASSERT_EQ(boxes.size(), 3u) << how;
    EXPECT_EQ(boxes[2].option("-icon"), "error");
    EXPECT_EQ(boxes[2].option("-message"), "Password cannot be empty.");
    EXPECT_EQ(harness.window().status(), "Ready");
    EXPECT_FALSE(fs::exists(dir / "new.zip"));
  }
}

TEST(CreateZipWindow, PasswordWithoutWinRarFailsAfterEveryQuestion) {
  TempDir dir;
  TempDir bin;
  write_file(dir / "a.txt", "a");
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  choose_file_and_destination(harness, dir / "a.txt", dir / "new.zip");
  harness.queue_answer("yes");
  // A blank password gets past the empty check, so the failure shown is the missing WinRAR; with
  // PATH set to an empty folder, that failure appears only after every question has been answered.
  harness.queue_masked_answer("   ", "ok");
  harness.invoke(".toolbar.zip");
  harness.wait_for_message_boxes(3);
  EXPECT_EQ(harness.message_boxes()[2].option("-message"),
            "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a "
            "password.");
  EXPECT_EQ(harness.window().status(), "Operation failed");
  EXPECT_FALSE(harness.window().archive().has_value());
}

TEST(Create7zWindow, WithoutSevenZipSaysSoBeforeAnyDialog) {
  TempDir bin;
  // With PATH set to an empty folder, 7-Zip is looked up when the command starts, and the only
  // dialog shown is this info box.
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  harness.invoke(".toolbar.sevenzip");
  EXPECT_EQ(kinds_and_titles(harness),
            (std::vector<std::string>{
                "message: Install the free 7-Zip desktop program once to create 7Z archives. "
                "Ombrix will use it locally and offline."}));
  EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "info");
  EXPECT_EQ(harness.window().status(), "Ready");
}

TEST(Create7zWindow, SendsTheArgumentListToTheSevenZipFoundAtTheStart) {
  TempDir dir;
  TempDir bin;
  write_file(dir / "a.txt", "a");
  write_fake_engine(bin / "7z",
                    {.out = "Everything is Ok\n", .err = "", .writes = {{"", "7z data"}}});
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  choose_file_and_destination(harness, dir / "a.txt", dir / "new.7z");
  harness.queue_answer("yes");
  // "return" submits the masked entry with the Enter key.
  harness.queue_masked_answer("pw", "return");
  harness.invoke(".toolbar.sevenzip");
  harness.wait_for_message_boxes(3);
  EXPECT_EQ(harness.dialogs()[2].option("-title"), "Save 7Z");
  EXPECT_EQ(harness.dialogs()[2].option("-filetypes"), "{{7Z archive} *.7z}");
  EXPECT_EQ(harness.message_boxes()[2].option("-message"), "7Z created successfully:\n" + dir / "new.7z");
  ASSERT_EQ(recorded_calls(bin / "7z").size(), 1u);
  // 7-Zip writes to a staging name beside the destination, which the helper shows as
  // "<staged>-new.7z", and the output then appears under new.7z; a bare "-p" with "-mhe=on" asks
  // for the password and also hides the names.
  EXPECT_EQ(hidden_names_shown(recorded_calls(bin / "7z")[0]),
            (std::vector<std::string>{"a", "-t7z", "-mx=7", "-p", "-mhe=on",
                                      dir / "<staged>-new.7z", dir / "a.txt"}));
  EXPECT_EQ(read_file(dir / "new.7z"), "7z data");
  EXPECT_EQ(recorded_input(bin / "7z"), "pw\n");  // the password stays off the argument list
  // A new 7Z does not become the current archive.
  EXPECT_FALSE(harness.window().archive().has_value());
}

TEST(CreateRarWindow, WithoutWinRarFailsAfterEveryQuestion) {
  TempDir dir;
  TempDir bin;
  write_file(dir / "a.txt", "a");
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  choose_file_and_destination(harness, dir / "a.txt", dir / "new.rar");
  // This "no" answers the password question; the missing WinRAR is reported only after the save
  // dialog.
  harness.queue_answer("no");
  harness.invoke(".toolbar.rar");
  harness.wait_for_message_boxes(3);
  EXPECT_EQ(kinds_and_titles(harness)[2], "save: Save RAR");
  EXPECT_EQ(harness.message_boxes()[2].option("-message"),
            "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works "
            "without it.");
  EXPECT_EQ(harness.window().status(), "Operation failed");
}

TEST(CreateTarGzWindow, NeverAsksForAPassword) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  WindowHarness harness;
  choose_file_and_destination(harness, dir / "a.txt", dir / "new.tar.gz");
  // TAR.GZ asks no password question, so the answers from choose_file_and_destination are enough
  // and only two message boxes appear.
  harness.invoke(".toolbar.targz");
  EXPECT_EQ(harness.window().status(), "Creating TAR.GZ…");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(kinds_and_titles(harness),
            (std::vector<std::string>{"open: Select files to add",
                                      "message: Do you also want to add a folder?",
                                      "save: Save compressed TAR",
                                      "message: TAR.GZ created successfully:\n" + dir / "new.tar.gz"}));
  EXPECT_EQ(harness.dialogs()[2].option("-defaultextension"), ".tar.gz");
  EXPECT_EQ(harness.dialogs()[2].option("-filetypes"), "{{Compressed TAR} *.tar.gz}");
  EXPECT_TRUE(fs::exists(dir / "new.tar.gz"));
  EXPECT_FALSE(harness.window().archive().has_value());
}

}  // namespace
}  // namespace ombrix::testing
