#include "engine/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.h"
#include "tests/engine/fake_scripts.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FakeEngineScript;
using testing::TempDir;

std::string write_script(const std::string& path, const std::string& body) {
  testing::write_file(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

TEST(ChildProcessTest, EachArgumentReachesTheChildUnchangedWithNoShellBetween) {
  TempDir tmp;
  const std::string engine = tmp / "engine";
  testing::write_fake_engine(engine, {});
  const std::vector<std::string> arguments = {
      "", "two words", "it's", "$HOME", "*", "a\nb", "-o+", "; rm -rf x", "\xC3\xA9t\xC3\xA9"};
  run_child(engine, arguments);
  EXPECT_EQ(testing::recorded_calls(engine), (std::vector<std::vector<std::string>>{arguments}));
}

TEST(ChildProcessTest, BothOutputsComeBackSeparatelyAsRawBytes) {
  TempDir tmp;
  const std::string engine = tmp / "engine";
  testing::write_fake_engine(engine, testing::printing("normal\r\n\xFF", "error\r\n\xFE", 0));
  const ChildOutcome outcome = run_child(engine, {});
  EXPECT_EQ(outcome.out, "normal\r\n\xFF");
  EXPECT_EQ(outcome.err, "error\r\n\xFE");
  EXPECT_EQ(outcome.exit_code, 0u);
}

TEST(ChildProcessTest, ExitCodeIsTheExitStatusOr128PlusTheKillingSignal) {
  struct Case {
    FakeEngineScript script;
    unsigned long expected;
  };
  const std::vector<Case> cases = {
      {testing::exiting(0), 0},      {testing::exiting(1), 1},      {testing::exiting(2), 2},
      {testing::exiting(3), 3},      {testing::exiting(255), 255},  {testing::killed_by(9), 137},
      {testing::killed_by(15), 143}, {testing::killed_by(11), 139},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    const std::string engine = tmp / "engine";
    testing::write_fake_engine(engine, c.script);
    EXPECT_EQ(run_child(engine, {}).exit_code, c.expected)
        << "exit " << c.script.exit_code << ", signal " << c.script.signal;
  }
}

TEST(ChildProcessTest, StandardInputIsEmptyOrHoldsTheGivenInputAndThenEnds) {
  TempDir tmp;
  // `cat` would wait forever on an inherited terminal or pipe.
  const std::string engine = write_script(tmp / "engine", "cat\nprintf 'end of input'\n");
  EXPECT_EQ(run_child(engine, {}).out, "end of input");
  EXPECT_EQ(run_child(engine, {}, "pass w\xC3\xB6rd\n").out, "pass w\xC3\xB6rd\nend of input");
  // A child that never reads its input ends all the same.
  EXPECT_EQ(run_child(write_script(tmp / "deaf", "exit 3\n"), {}, "unread\n").exit_code, 3u);
}

TEST(ChildProcessTest, TheChildSharesTheWorkingFolderAndEnvironment) {
  TempDir tmp;
  testing::ScopedEnv probe("OMBRIX_PROBE", "probe value");
  const std::string engine = write_script(tmp / "engine", "pwd\nprintf '%s' \"$OMBRIX_PROBE\"\n");
  EXPECT_EQ(run_child(engine, {}).out, std::filesystem::current_path().string() + "\nprobe value");
}

TEST(ChildProcessTest, MegabytesOnBothOutputsAreReadToTheEnd) {
  TempDir tmp;
  // Error output first: a reader that drained one pipe after the other would leave the child
  // blocked on a full error pipe while it waited for the end of the normal output.
  const std::string engine = write_script(tmp / "engine",
                                          "head -c 4000000 /dev/zero | tr '\\0' e >&2\n"
                                          "head -c 4000000 /dev/zero | tr '\\0' o\n"
                                          "head -c 1000000 /dev/zero | tr '\\0' E >&2\n");
  const ChildOutcome outcome = run_child(engine, {});
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_EQ(outcome.out, std::string(4000000, 'o'));
  EXPECT_EQ(outcome.err, std::string(4000000, 'e') + std::string(1000000, 'E'));
}

TEST(ChildProcessTest, AProgramThatCannotStartFailsWithTheSystemText) {
  TempDir tmp;
  testing::write_file(tmp / "not-executable", "#!/bin/sh\nexit 0\n");
  std::filesystem::create_directories(tmp / "folder");
  testing::write_file(tmp / "no-interpreter", "plain text, no #! line");
  chmod((tmp / "no-interpreter").c_str(), 0755);

  struct Case {
    std::string executable;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {tmp / "missing", tmp / "missing: No such file or directory"},
      {tmp / "not-executable", tmp / "not-executable: Permission denied"},
      {tmp / "folder", tmp / "folder: Permission denied"},
      {tmp / "no-interpreter", tmp / "no-interpreter: Exec format error"},
  };
  for (const Case& c : cases) {
    try {
      run_child(c.executable, {"t"});
      ADD_FAILURE() << c.executable << " started";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), c.expected);
    }
  }
}

}  // namespace
}  // namespace ombrix
