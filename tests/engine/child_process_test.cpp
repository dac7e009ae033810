/*
 * Tests run_child, which starts a program with its arguments passed directly, gives it the
 * optional standard input and then ends that input, and collects standard output and standard
 * error separately as raw bytes with an exit code. On POSIX that exit code is 128 plus the signal
 * number when a signal ended the child. Each test writes a fake engine into a temporary folder and
 * reads back what it recorded: its arguments, its input, and its working folder and environment. A
 * program that cannot be started makes run_child throw Failure with the path and the system's
 * error text.
 */
#include "engine/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/paths.h"
#include "tests/engine/fake_scripts.h"
#include "tests/support/failure_text.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::FakeEngineScript;
using testing::program_path;
using testing::system_text;
using testing::TempDir;
namespace windows_error = testing::windows_error;

TEST(ChildProcessTest, EachArgumentReachesTheChildUnchangedWithNoShellBetween) {
  TempDir tmp;
  const std::string engine = tmp / "engine";
  testing::write_fake_engine(engine, {});
  // Values that a shell or Windows command-line quoting would alter: an empty string, spaces,
  // quotes, $HOME, a glob, a newline, a command separator, UTF-8, %PATH%, a trailing backslash, a
  // backslash before a quote, and a UNC-style path.
  const std::vector<std::string> arguments = {
      "",       "two words", "it's", "$HOME", "*", "a\nb", "-o+", "; rm -rf x", "\xC3\xA9t\xC3\xA9",
      "%PATH%", "\"quoted\"", "tail\\", "a\\\"b", "\\\\server\\share\\"};
  run_child(program_path(engine), arguments);
  // Exactly one call is recorded, holding these arguments in order.
  EXPECT_EQ(testing::recorded_calls(engine), (std::vector<std::vector<std::string>>{arguments}));
}

TEST(ChildProcessTest, BothOutputsComeBackSeparatelyAsRawBytes) {
  TempDir tmp;
  const std::string engine = tmp / "engine";
  // CR LF and bytes that are not UTF-8 must come back untouched, with no line-end conversion or
  // decoding.
  testing::write_fake_engine(engine, testing::printing("normal\r\n\xFF", "error\r\n\xFE", 0));
  const ChildOutcome outcome = run_child(program_path(engine), {});
  EXPECT_EQ(outcome.out, "normal\r\n\xFF");
  EXPECT_EQ(outcome.err, "error\r\n\xFE");
  EXPECT_EQ(outcome.exit_code, 0u);
}

TEST(ChildProcessTest, ExitCodeIsTheExitStatusOr128PlusTheKillingSignal) {
  struct Case {
    FakeEngineScript script;
    unsigned long expected;
  };
  std::vector<Case> cases = {
      {testing::exiting(0), 0}, {testing::exiting(1), 1},     {testing::exiting(2), 2},
      {testing::exiting(3), 3}, {testing::exiting(255), 255},
  };
#ifdef _WIN32  // a crash ends a Windows program with its exception's code, above 2^31
  cases.push_back({testing::exiting(static_cast<int>(0xC0000005)), 0xC0000005});
#else
  // 128 plus the signal number: 9 gives 137, 15 gives 143 and 11 gives 139.
  cases.insert(cases.end(), {{testing::killed_by(9), 137},
                             {testing::killed_by(15), 143},
                             {testing::killed_by(11), 139}});
#endif
  TempDir tmp;
  for (const Case& c : cases) {
    const std::string engine = tmp / "engine";
    testing::write_fake_engine(engine, c.script);
    // On failure the message names the script's exit code and signal.
    EXPECT_EQ(run_child(program_path(engine), {}).exit_code, c.expected)
        << "exit " << c.script.exit_code << ", signal " << c.script.signal;
  }
}

TEST(ChildProcessTest, StandardInputIsEmptyOrHoldsTheGivenInputAndThenEnds) {
  TempDir tmp;
  // The engine reads its input to the end: it would wait forever on an inherited terminal or pipe.
  const std::string engine = tmp / "engine";
  testing::write_fake_engine(engine, testing::printing("end of input", "", 0));
  EXPECT_EQ(run_child(program_path(engine), {}).out, "end of input");
  // With no input given, the child sees an input that is empty and already ended.
  EXPECT_EQ(testing::recorded_input(engine), "");
  EXPECT_EQ(run_child(program_path(engine), {}, "pass w\xC3\xB6rd\n").out, "end of input");
  EXPECT_EQ(testing::recorded_input(engine), "pass w\xC3\xB6rd\n");
  // A child that never reads its input ends all the same.
  FakeEngineScript deaf = testing::exiting(3);
  deaf.reads_input = false;
  testing::write_fake_engine(tmp / "deaf", deaf);
  // The unread input does not block the child, which ends with its own code 3.
  EXPECT_EQ(run_child(program_path(tmp / "deaf"), {}, "unread\n").exit_code, 3u);
  EXPECT_EQ(testing::recorded_input(tmp / "deaf"), "");
}

TEST(ChildProcessTest, TheChildSharesTheWorkingFolderAndEnvironment) {
  TempDir tmp;
  testing::ScopedEnv probe("OMBRIX_PROBE", "probe value");
  const std::string engine = tmp / "engine";
  testing::write_fake_engine(engine, {});
  run_child(program_path(engine), {});
  using Seen = std::vector<std::pair<std::string, std::string>>;
  // The fake engine records its working folder and the probe variable; the folder is compared as
  // UTF-8 text.
  EXPECT_EQ(testing::recorded_environments(engine),
            (Seen{{utf8_path(std::filesystem::current_path()), "probe value"}}));
}

TEST(ChildProcessTest, MegabytesOnBothOutputsAreReadToTheEnd) {
  TempDir tmp;
  // Error output first: a reader that drained one pipe after the other would leave the child
  // blocked on a full error pipe while it waited for the end of the normal output.
  const std::string engine = tmp / "engine";
  FakeEngineScript script;
  // Each run is a stream (1 for output, 2 for error), a byte count and the character repeated.
  script.runs = {{2, 4000000, 'e'}, {1, 4000000, 'o'}, {2, 1000000, 'E'}};
  testing::write_fake_engine(engine, script);
  const ChildOutcome outcome = run_child(program_path(engine), {});
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_EQ(outcome.out, std::string(4000000, 'o'));
  // The two error runs come back in the order written.
  EXPECT_EQ(outcome.err, std::string(4000000, 'e') + std::string(1000000, 'E'));
}

TEST(ChildProcessTest, AProgramThatCannotStartFailsWithTheSystemText) {
  TempDir tmp;
  // A script with a #! line but no execute permission; on Windows, where that permission does not
  // exist, it fails as not being a program.
  testing::write_file(tmp / "not-executable", "#!/bin/sh\nexit 0\n");
  std::filesystem::create_directories(tmp / "folder");
  testing::write_file(tmp / "no-interpreter", "plain text, no #! line");
  // Executable but with no #! line, so the system cannot run it (ENOEXEC).
  chmod((tmp / "no-interpreter").c_str(), 0755);

  struct Case {
    std::string executable;
    std::string expected;
  };
  // Windows has no execute permission: a file that is not a program fails as such.
  const std::vector<Case> cases = {
      {tmp / "missing",
       tmp / "missing: " + system_text(ENOENT, windows_error::file_not_found)},
      {tmp / "not-executable",
       tmp / "not-executable: " +
           system_text(EACCES, windows_error::bad_exe_format, "not-executable")},
      {tmp / "folder", tmp / "folder: " + system_text(EACCES, windows_error::access_denied)},
      {tmp / "no-interpreter",
       tmp / "no-interpreter: " +
           system_text(ENOEXEC, windows_error::bad_exe_format, "no-interpreter")},
  };
  for (const Case& c : cases) {
    // run_child must throw, and Failure's text is the path, a colon, and the system's text for the
    // error.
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
