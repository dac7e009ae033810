// The rows of running jobs: progress, Cancel, one row per job, and the password questions of
// encrypted archives as the user meets them in the window.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/failure.h"
#include "engine/discovery.h"
#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

std::string widget_option(WindowHarness& harness, const std::string& widget,
                          const std::string& option) {
  return tcl::to_utf8(tcl::call(harness.interp(), {widget, "cget", option}).get());
}

// A job that works until it is cancelled, reporting a step every few milliseconds.
std::string endless_work(JobControl& control) {
  control.set_total(1000000, true);
  for (;;) {
    control.check();
    control.set_current("photos/2024/IMG_0042.jpg");
    control.advance(1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(JobRows, TheBarMovesAndCancelEndsTheJobQuietly) {
  WindowHarness harness;
  harness.window().busy("Extracting…", endless_work);
  ASSERT_EQ(harness.window().job_rows().size(), 1u);
  const std::string row = harness.window().job_rows().widget(1);
  // Until the job tells its total the bar cannot say how far it is.
  harness.pump_until([&] {
    return widget_option(harness, row + ".bar", "-mode") == "determinate" &&
           std::stod(widget_option(harness, row + ".bar", "-value")) > 0;
  });
  const std::string text = widget_option(harness, row + ".text", "-text");
  EXPECT_TRUE(text.starts_with("Extracting… ")) << text;
  EXPECT_TRUE(text.ends_with("% — photos/2024/IMG_0042.jpg")) << text;

  harness.invoke(row + ".cancel");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().status(), "Cancelled");
  EXPECT_TRUE(harness.message_boxes().empty());
  EXPECT_EQ(tcl::to_utf8(tcl::call(harness.interp(), {"winfo", "exists", row}).get()), "0");
}

TEST(JobRows, EachRunningJobHasARowOfItsOwn) {
  WindowHarness harness;
  std::atomic<bool> release{false};
  auto waiting = [&](JobControl&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::string("done");
  };
  harness.window().busy("Testing archive…", waiting);
  harness.window().busy("Extracting…", waiting);
  ASSERT_EQ(harness.window().job_rows().size(), 2u);
  const std::string first = harness.window().job_rows().widget(1);
  const std::string second = harness.window().job_rows().widget(2);
  // A job whose total is unknown has a bar that moves to and fro.
  EXPECT_EQ(widget_option(harness, first + ".bar", "-mode"), "indeterminate");
  EXPECT_EQ(widget_option(harness, first + ".text", "-text"), "Testing archive…");
  EXPECT_EQ(widget_option(harness, second + ".text", "-text"), "Extracting…");
  release = true;
  harness.wait_for_jobs();
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(tcl::to_utf8(tcl::call(harness.interp(), {"winfo", "ismapped", ".jobs"}).get()), "0");
}

// An engine that takes its time is ended by Cancel; nothing is shown but the status.
TEST(JobRows, CancelEndsAnEngineRun) {
  TempDir dir;
  TempDir bin;
  write_fake_engine(bin / "7z", {.wait_ms = 60000});
  write_file(dir / "slow.7z", "handed to the engine");
  ScopedEnv path("PATH", bin.path().string());
  WindowHarness harness;
  harness.window().open_archive(dir / "slow.7z");
  const std::string row = harness.window().job_rows().widget(1);
  EXPECT_EQ(widget_option(harness, row + ".bar", "-mode"), "indeterminate");
  harness.pump_until([&] { return !recorded_calls(bin / "7z").empty(); });
  harness.invoke(row + ".cancel");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().status(), "Cancelled");
  EXPECT_TRUE(harness.message_boxes().empty());
  EXPECT_TRUE(harness.rows().empty());
}

class PasswordWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!find_7zip()) GTEST_SKIP() << "7-Zip is not installed";
    write_file(dir / "secret.txt", "for your eyes only");
    run_7z({"a", "-t7z", "-pSECRET", "-mhe=on", "hidden.7z", "secret.txt"}, dir.path().string());
    run_7z({"a", "-tzip", "-mem=AES256", "-pSECRET", "aes.zip", "secret.txt"},
           dir.path().string());
  }
  TempDir dir;
};

// Encrypted names: the listing asks, a wrong password is said and asked again, and the password
// that worked serves Test Archive and extraction without another question.
TEST_F(PasswordWindowTest, AWrongPasswordGetsASecondTryAndTheRightOneIsRemembered) {
  WindowHarness harness;
  harness.queue_masked_answer("guess", "ok");
  harness.queue_masked_answer("SECRET", "ok");
  harness.window().open_archive(dir / "hidden.7z");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.masked_prompts(),
            (std::vector<std::string>{"Archive password:", "Wrong password.\nArchive password:"}));
  EXPECT_EQ(harness.window().members(), (std::vector<std::string>{"secret.txt"}));
  EXPECT_EQ(harness.window().status(), "1 item(s)");

  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Archive test passed. No errors were found.");

  harness.queue_answer(dir / "out");
  harness.invoke(".toolbar.extractall");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(read_file(dir / "out/secret.txt"), "for your eyes only");
  EXPECT_EQ(harness.masked_prompts().size(), 2u);
}

TEST_F(PasswordWindowTest, CancellingTheQuestionCancelsTheCommand) {
  WindowHarness harness;
  harness.queue_masked_answer("", "cancel");
  harness.window().open_archive(dir / "hidden.7z");
  harness.wait_for_jobs();
  EXPECT_EQ(harness.window().status(), "Cancelled");
  EXPECT_TRUE(harness.rows().empty());
  EXPECT_TRUE(harness.message_boxes().empty());
}

// Test Archive asks for the password of an encrypted ZIP, which lists without one.
TEST_F(PasswordWindowTest, TestArchiveAsksForAnEncryptedZipsPassword) {
  WindowHarness harness;
  harness.window().open_archive(dir / "aes.zip");
  harness.wait_for_jobs();
  harness.queue_masked_answer("SECRET", "ok");
  harness.invoke(".toolbar.test");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.masked_prompts(), (std::vector<std::string>{"Archive password:"}));
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Archive test passed. No errors were found.");
}

}  // namespace
}  // namespace ombrix::testing
