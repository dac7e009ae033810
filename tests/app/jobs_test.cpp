// The job runner, the message kinds and Test Archive as the user meets them in the window.
#include <gtest/gtest.h>
#include <tk.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/failure.h"
#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

// Each case runs its job in a fresh window. A returned text becomes both the status and an info
// box, an empty result becomes "Done", and a thrown Failure puts its text in an error box while
// the status reads "Operation failed".
TEST(Busy, ReportsResultFailureAndDoneInStatusAndBoxes) {
  struct Case {
    Ombrix::Job job;
    std::string status;
    std::string icon;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](JobControl&) { return std::string("Extracted successfully to:\n/tmp/out"); },
       "Extracted successfully to:\n/tmp/out", "info", "Extracted successfully to:\n/tmp/out"},
      {[](JobControl&) { return std::string(); }, "Done", "info", "Done"},
      {[](JobControl&) -> std::string {
         throw Failure("Unsafe path found inside archive; extraction stopped.");
       },
       "Operation failed", "error", "Unsafe path found inside archive; extraction stopped."},
  };
  for (const Case& c : cases) {
    WindowHarness harness;
    harness.window().busy("Working…", c.job);
    // Right after busy returns, the status holds the job's label, before any outcome is handled.
    EXPECT_EQ(harness.window().status(), "Working…");
    harness.wait_for_message_boxes(1);
    DialogCall box = harness.message_boxes().at(0);
    // Every box is titled "Ombrix", whatever its kind.
    EXPECT_EQ(box.option("-title"), "Ombrix");
    EXPECT_EQ(box.option("-icon"), c.icon);
    EXPECT_EQ(box.option("-message"), c.message);
    EXPECT_EQ(harness.window().status(), c.status);
  }
}

// The success action runs before the status line changes, and only after success.
TEST(Busy, SuccessActionRunsFirstAndOnlyOnSuccess) {
  WindowHarness harness;
  std::vector<std::string> seen;
  // on_success records the status as it reads when the callback runs. The expected "Working… made"
  // shows the label is still there, so the callback comes before the result replaces it.
  harness.window().busy("Working…", [](JobControl&) { return std::string("made"); },
                        {.on_success = [&](const std::string& result) {
                          seen.push_back(harness.window().status() + " " + result);
                        }});
  harness.wait_for_message_boxes(1);
  // This job throws, so its on_success must never run; seen stays at one entry.
  harness.window().busy("Failing…", [](JobControl&) -> std::string { throw Failure("no"); },
                        {.on_success = [&](const std::string&) { seen.push_back("after failure"); }});
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"Working… made"}));
  EXPECT_EQ(harness.window().status(), "Operation failed");
}

TEST(MessageKinds, YesNoAnswersAndEveryBoxIsTitled) {
  WindowHarness harness;
  // The two answers feed the two yes_no boxes in order: "yes" gives true and "no" gives false.
  harness.queue_answer("yes");
  harness.queue_answer("no");
  EXPECT_TRUE(harness.window().yes_no("Replace it?"));
  EXPECT_FALSE(harness.window().yes_no("Replace it?"));
  harness.window().info_box("fine");
  harness.window().error_box("bad");
  std::vector<DialogCall> boxes = harness.message_boxes();
  // Four boxes: two questions, then one info and one error; boxes[1] is the second question.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].option("-type"), "yesno");
  EXPECT_EQ(boxes[0].option("-icon"), "question");
  EXPECT_EQ(boxes[2].option("-icon"), "info");
  EXPECT_EQ(boxes[3].option("-icon"), "error");
  for (const DialogCall& box : boxes) EXPECT_EQ(box.option("-title"), "Ombrix");
}

TEST(MessageKinds, MaskedQuestionThroughItsWidgets) {
  struct Case {
    std::string typed;
    std::string how;
    std::optional<std::string> answer;
  };
  // Each case gives the typed text, how the dialog ends, and the expected result. Ending with OK
  // or Return returns the text untouched, even when it is empty or only spaces; Cancel, Escape or
  // closing the dialog gives nullopt.
  for (const Case& c : {Case{"s3cret pass", "ok", "s3cret pass"}, Case{"", "ok", ""},
                        Case{"  ", "return", "  "}, Case{"x", "cancel", std::nullopt},
                        Case{"x", "escape", std::nullopt}, Case{"x", "close", std::nullopt}}) {
    WindowHarness harness;
    harness.queue_masked_answer(c.typed, c.how);
    EXPECT_EQ(harness.window().masked_question("Archive password:"), c.answer) << c.how;
    // However the dialog ended, its .masked toplevel must be gone afterwards.
    EXPECT_EQ(tcl::to_utf8(tcl::call(harness.interp(), {"winfo", "exists", ".masked"}).get()), "0");
  }
}

// The process must be able to end: a question left waiting would keep it running windowless.
TEST(MessageKinds, ClosingTheMainWindowEndsTheMaskedQuestion) {
  WindowHarness harness;
  // The main window is destroyed while the question waits; masked_question must still return
  // nullopt, and Tk is left with no main windows.
  harness.queue_masked_answer("typed", "close-main-window");
  EXPECT_EQ(harness.window().masked_question("Archive password:"), std::nullopt);
  EXPECT_EQ(Tk_GetNumMainWindows(), 0);
}

TEST(MessageKinds, MaskedQuestionShowsStarsAndIsTitled) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  std::string show, title, prompt, focus;
  // inspect runs while the dialog waits: it reads the entry's -show, the title, the prompt and the
  // focus, then presses Cancel so that masked_question can return.
  tcl::create_command(interp, "::scripted::inspect", [&] {
    show = tcl::to_utf8(tcl::call(interp, {".masked.body.entry", "cget", "-show"}).get());
    title = tcl::to_utf8(tcl::call(interp, {"wm", "title", ".masked"}).get());
    prompt = tcl::to_utf8(tcl::call(interp, {".masked.body.prompt", "cget", "-text"}).get());
    // The dialog's own focus: another test's window may hold the display's.
    focus = tcl::to_utf8(tcl::call(interp, {"focus", "-lastfor", ".masked"}).get());
    tcl::call(interp, {".masked.body.buttons.cancel", "invoke"});
  });
  // The timer must be set before masked_question is called, because that call does not return
  // until the dialog ends.
  tcl::call(interp, {"after", 200, "::scripted::inspect"});
  EXPECT_EQ(harness.window().masked_question("Enter password:"), std::nullopt);
  EXPECT_EQ(show, "*");
  EXPECT_EQ(title, "Ombrix");
  EXPECT_EQ(prompt, "Enter password:");
  EXPECT_EQ(focus, ".masked.body.entry");
}

TEST(TestArchive, WithoutArchiveAsksToOpenOneFirst) {
  WindowHarness harness;
  harness.invoke(".toolbar.test");
  harness.pump_for(std::chrono::milliseconds(50));
  // Only the info box appears and the status stays "Ready": without an archive no test job starts.
  ASSERT_EQ(harness.message_boxes().size(), 1u);
  EXPECT_EQ(harness.message_boxes()[0].option("-icon"), "info");
  EXPECT_EQ(harness.message_boxes()[0].option("-message"), "Open an archive first.");
  EXPECT_EQ(harness.window().status(), "Ready");
}

TEST(TestArchive, SoundAndDamagedArchives) {
  TempDir dir;
  write_zip(dir / "good.zip", {{"a.txt", "all fine"}});
  write_zip(dir / "bad.zip", {{"ok.txt", "fine"}, {"hurt.txt", "damaged soon", true}});
  std::string bytes = read_file(dir / "bad.zip");
  // Changes the first byte of the stored text "damaged soon" in place, keeping its length; the
  // test then reports hurt.txt as damaged while ok.txt is not named.
  bytes[bytes.find("damaged soon")] = 'D';
  write_file(dir / "bad.zip", bytes);

  WindowHarness harness;
  harness.window().open_archive(dir / "good.zip");
  harness.invoke(".toolbar.test");
  // Right after invoke the status shows the busy label; the outcome replaces it only when the box
  // appears.
  EXPECT_EQ(harness.window().status(), "Testing archive…");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.window().status(), "Archive test passed. No errors were found.");
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Archive test passed. No errors were found.");

  // A second archive opened in the same window; its outcome is the second box.
  harness.window().open_archive(dir / "bad.zip");
  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(harness.window().status(), "Operation failed");
  EXPECT_EQ(harness.message_boxes()[1].option("-icon"), "error");
  EXPECT_EQ(harness.message_boxes()[1].option("-message"), "Damaged file found: hurt.txt");
}

// A slow test of one archive and a quick test of another run side by side; each outcome is
// shown when its own job ends, and each is about the archive current when it was started.
TEST(TestArchive, TwoJobsRunSideBySide) {
  TempDir dir;
  TempDir bin;
  const std::string release = dir / "release";
  // The fake engine answers a listing (first argument "l") with one name at once; any other call
  // waits until the release file exists, then reports a data error on stderr and exits with 2.
  write_file(bin / "7z",
             "#!/bin/sh\n"
             "if [ \"$1\" = l ]; then echo 'slow.txt'; exit 0; fi\n"
             "while [ ! -e '" + release + "' ]; do /bin/sleep 0.02; done\n"
             "echo 'Data error in slow.txt' >&2; exit 2\n");
  // owner_all makes the script executable so it can be found and run through PATH.
  std::filesystem::permissions(bin / "7z", std::filesystem::perms::owner_all);
  write_file(dir / "slow.7z", "engine food");
  write_zip(dir / "quick.zip", {{"q.txt", "quick"}});
  ScopedEnv path("PATH", bin.path().string());

  WindowHarness harness;
  harness.window().open_archive(dir / "slow.7z");
  harness.invoke(".toolbar.test");
  // quick.zip is opened and tested while the slow test is still waiting, so both jobs run at once.
  harness.window().open_archive(dir / "quick.zip");
  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(1);
  // The first box comes from quick.zip, whose test ends while slow.7z's still waits.
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Archive test passed. No errors were found.");

  // Creating the release file lets the slow script finish; its error becomes the second box.
  write_file(release, "");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(harness.message_boxes()[1].option("-message"), "Data error in slow.txt");
  EXPECT_EQ(harness.window().status(), "Operation failed");
  // The current archive is still quick.zip, although the last outcome, and the failed status, came
  // from slow.7z.
  EXPECT_EQ(harness.window().archive(), dir / "quick.zip");
}

}  // namespace
}  // namespace ombrix::testing
