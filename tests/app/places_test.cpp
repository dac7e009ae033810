// What the window remembers between runs, what a drop opens, and the folder shown after an
// extraction.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings.h"
#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

// The first window opens an archive from inbox and extracts it into out. Once that window is
// destroyed at the end of the inner block, a second window must find both places again: the open
// folder through the dialog, and the extract folder in the settings file.
TEST(RememberedPlaces, DialogsStartWhereTheUserLastWasAfterARestart) {
  TempDir dir;
  std::filesystem::create_directories(dir / "inbox");
  std::filesystem::create_directories(dir / "out");
  write_zip(dir / "inbox/a.zip", {{"a.txt", "a"}});
  {
    WindowHarness harness;
    harness.queue_answer(dir / "inbox/a.zip");
    harness.invoke(".toolbar.open");
    harness.wait_for_jobs();
    harness.queue_answer(dir / "out");
    harness.invoke(".toolbar.extractall");
    // With no answer queued, the scripted boxes record the success box and dismiss it without
    // touching the queue, so this wait returns after that one box.
    harness.wait_for_message_boxes(1);
    // With an archive open, dialogs start beside it.
    harness.queue_answer("");
    harness.invoke(".toolbar.open");
    EXPECT_EQ(harness.dialogs().back().option("-initialdir"), dir / "inbox");
  }
  // No archive is open in this window, so the inbox folder it starts in can only come from what
  // the first window left behind.
  WindowHarness restarted;
  restarted.queue_answer("");
  restarted.invoke(".toolbar.open");
  EXPECT_EQ(restarted.dialogs().back().option("-initialdir"), dir / "inbox");
  EXPECT_EQ(Settings(settings_file()).get("extract_folder"), dir / "out");
}

TEST(RememberedPlaces, ADamagedSettingsFileIsPassedOver) {
  // Each case overwrites the shared settings file, and the file is removed at the end so that
  // later tests start without it.
  const std::string file = *settings_file();
  for (const std::string& content :
       {std::string("\xFF\xFE garbage\0\x01", 14), std::string("no equals sign\n=no key\n"),
        std::string("open_folder=/no/such/folder\n")}) {
    write_file(file, content);
    WindowHarness harness;
    harness.queue_answer("");
    harness.invoke(".toolbar.open");
    // An unreadable file, malformed lines and a folder that does not exist all leave the dialog
    // with no start folder.
    EXPECT_EQ(harness.dialogs().back().option("-initialdir"), "");
  }
  std::filesystem::remove(file);
}

TEST(Drop, AnArchiveDroppedOnTheWindowOpens) {
  TempDir dir;
  write_zip(dir / "dropped here.zip", {{"x.txt", "x"}});
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  const std::string binding =
      tcl::to_utf8(tcl::call(interp, {"bind", ".", "<<Drop:DND_Files>>"}).get());
  // The binding comes back empty when tkdnd never registered the drop event, so there is nothing
  // to deliver.
  if (binding.empty()) GTEST_SKIP() << "tkdnd is not installed";
  // As tkdnd delivers a drop: the binding with %D replaced by the list of paths.
  const tcl::Obj paths = tcl::list({dir / "dropped here.zip", dir / "other"});
  const std::string answer = tcl::to_utf8(
      tcl::call(interp, {"uplevel", "#0",
                         tcl::call(interp, {"string", "map", tcl::list({"%D", tcl::list({paths})}),
                                            binding})})
          .get());
  EXPECT_EQ(answer, "copy");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().archive(), dir / "dropped here.zip");
  EXPECT_EQ(harness.window().members(), (std::vector<std::string>{"x.txt"}));
}

TEST(OpenFolder, TheSuccessBoxOffersTheFolderToTheFileManager) {
  TempDir dir;
  TempDir bin;
  write_zip(dir / "a.zip", {{"a.txt", "a"}});
  write_fake_engine(bin / "xdg-open", {});
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  harness.window().open_archive(dir / "a.zip");
  harness.wait_for_jobs();
  harness.queue_answer(dir / "out dir");
  harness.queue_answer("yes");
  harness.invoke(".toolbar.extractall");
  harness.wait_for_message_boxes(1);
  const DialogCall offer = harness.message_boxes()[0];
  EXPECT_EQ(offer.option("-message"), "Extracted successfully to:\n" + dir / "out dir");
  EXPECT_EQ(offer.option("-detail"), "Open the folder in the file manager?");
  // The call to the fake may come only after the box returns, so the test runs the event loop
  // until one call is recorded.
  harness.pump_until([&] { return !recorded_calls(bin / "xdg-open").empty(); });
  EXPECT_EQ(recorded_calls(bin / "xdg-open"),
            (std::vector<std::vector<std::string>>{{dir / "out dir"}}));
}

}  // namespace
}  // namespace ombrix::testing
