/*
 * Checks run_engine, which chooses an installed archive engine, runs the command line a builder
 * returns for it, and decodes its outputs. Also checks winrar, which runs a given command with
 * WinRAR alone. Each RunnerTest case installs fake engines in a folder that is all of PATH; the
 * fakes print and exit as scripted and record their arguments and standard input, so a test can
 * see which program ran and with what. Exit codes 0 and 1 return a run. Other codes, failed
 * starts, and engine words for passwords and non-archives become Failure exceptions with a message
 * and a kind. RealSevenZipTest runs an installed 7-Zip, when there is one, through the same
 * runner.
 */
#include "engine/runners.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/discovery.h"
#include "engine/seven_zip.h"
#include "base/failure.h"
#include "base/paths.h"
#include "engine/path_search.h"
#include "tests/engine/fake_scripts.h"
#include "tests/engine/scoped_locale.h"
#include "tests/support/failure_text.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::exiting;
using testing::failure_text;
using testing::FakeEngineScript;
using testing::killed_by;
using testing::printing;
using testing::ScopedEnv;
using testing::system_text;
using testing::TempDir;
namespace windows_error = testing::windows_error;
using Calls = std::vector<std::vector<std::string>>;

// The list lines of each engine family without a password. The WinRAR one carries -p-, as
// WinRar::list builds it.
const Args kSevenArgs = {"l", "-ba", "/a/archive"};
const Args kRarArgs = {"lb", "-c-", "-p-", "/a/archive"};

// The engine runner on the list command line, whichever engine it finds.
EngineRun run_listing(const Password& password = std::nullopt) {
  // run_engine chooses the engine and hands the builder that engine and the password to use.
  return run_engine("/a/archive", password, [](const ArchiveEngine& engine, const Password& given) {
    return engine.list("/a/archive", given);
  });
}

// Fake engines on a search path of their own, read in a UTF-8 locale.
class RunnerTest : public ::testing::Test {
 protected:
  // Every decoding expectation below assumes UTF-8, so a system without C.UTF-8 stops here.
  void SetUp() override { ASSERT_TRUE(utf8_.applied()); }

  // The program file of the engine `name`, as discovery finds it.
  std::string engine(const std::string& name) const { return testing::program_path(bin_ / name); }
  // What the fake engine `name` recorded.
  Calls calls_of(const std::string& name) const { return testing::recorded_calls(bin_ / name); }
  // Returns the path as discovery reports it, for comparing with the engine a run used.
  std::string install(const std::string& name, const FakeEngineScript& script = {}) {
    testing::write_fake_engine(bin_ / name, script);
    return engine(name);
  }
  // Empties the folder so that an earlier case's fakes and recorded calls do not linger.
  void reset_bin() {
    std::filesystem::remove_all(bin_.path());
    std::filesystem::create_directories(bin_.path());
  }

  // Declaration order matters: bin_ must exist before path_ reads its path and points PATH at it.
  TempDir bin_;
  ScopedEnv path_{"PATH", bin_.path().string()};
  testing::ScopedCtypeLocale utf8_{"C.UTF-8"};
};

// engine_runner_runs is the program run_engine picks. winrar_runner_runs is the one winrar picks,
// or none when WinRAR is absent and winrar must fail.
TEST_F(RunnerTest, EachRunnerPicksItsEngineAndArgumentList) {
  struct Case {
    std::vector<std::string> installed;
    std::string engine_runner_runs;  // with kSevenArgs when its name begins with 7z
    std::optional<std::string> winrar_runner_runs;
  };
  std::vector<Case> cases = {
      {{"7z", "rar"}, "7z", "rar"},
      {{"7za"}, "7za", std::nullopt},
      {{"unrar"}, "unrar", "unrar"},
      {{"rar", "unrar"}, "rar", "rar"},
  };
  if (this_platform == Platform::posix)  // the name of current 7-Zip builds on POSIX systems
    cases.push_back({{"7zz"}, "7zz", std::nullopt});
  // A RAR creation line, passed to winrar as given.
  const EngineCommand creation{{"a", "-ep1", "/out/new.rar", "/in/file"}, ""};
  const Args& creation_args = creation.args;
  for (const Case& c : cases) {
    reset_bin();
    for (const std::string& name : c.installed) install(name);
    const std::string what = ::testing::PrintToString(c.installed);

    const EngineRun run = run_listing();
    EXPECT_EQ(run.exit_code, 0u) << what;
    EXPECT_EQ(run.engine->executable(), engine(c.engine_runner_runs)) << what;
    // A name starting with 7z gets the 7-Zip list line; any other name gets the WinRAR one.
    const Args& expected = c.engine_runner_runs.starts_with("7z") ? kSevenArgs : kRarArgs;
    EXPECT_EQ(calls_of(c.engine_runner_runs), Calls{expected}) << what;

    if (c.winrar_runner_runs) {
      winrar(creation);
      // When both runners pick the same program, as with rar and unrar installed, its record holds
      // the listing and then the creation. Otherwise the WinRAR program records the creation
      // alone.
      const Calls expected_calls = *c.winrar_runner_runs == c.engine_runner_runs
                                       ? Calls{kRarArgs, creation_args}
                                       : Calls{creation_args};
      EXPECT_EQ(calls_of(*c.winrar_runner_runs), expected_calls) << what;
    } else {
      // With only a 7-Zip installed, winrar refuses with this message instead of running 7-Zip.
      EXPECT_EQ(failure_text([&] { winrar(creation); }),
                "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works "
                "without it.")
          << what;
    }
  }
}

TEST_F(RunnerTest, WithNoEngineTheEngineRunnerNamesBothPrograms) {
  // The fixture's folder is empty, so neither engine is found.
  EXPECT_EQ(failure_text([] { run_listing(); }),
            "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
            "never connects to the internet.");
}

// Exit codes 0 and 1 return the run, and any other throws. The message is the trimmed error output
// if it is not blank, else the trimmed normal output, else a fixed prefix with the code. Trimming
// drops outer white space and keeps inner line ends, made LF.
TEST_F(RunnerTest, EngineRunnerAcceptsExitCodesZeroAndOneAndWordsOtherFailures) {
  struct Case {
    FakeEngineScript script;
    std::optional<std::string> failure;  // none: the run succeeds
    const char* why;
  };
  std::vector<Case> cases = {
      {printing("listing", "note", 1), std::nullopt, "1 is a success"},
      {exiting(2), "Archive engine error code 2", "both outputs empty"},
      {printing(" \r\n", "\t\n \xC2\xA0", 2), "Archive engine error code 2",
       "both outputs only white space"},
      {printing("  normal text \r\n", " \n", 2), "normal text",
       "blank error output: the normal output"},
      {printing("normal", "\n  ERROR: first\r\nsecond  \r\n", 7), "ERROR: first\nsecond",
       "the error output wins, whole and trimmed"},
      {printing("", "bad \xFF byte\n", 3), "bad \xEF\xBF\xBD byte",
       "an invalid byte becomes U+FFFD"},
      {printing("", "ERROR: \xC3\xA9t\xC3\xA9.txt", 2), "ERROR: \xC3\xA9t\xC3\xA9.txt",
       "UTF-8 text in a UTF-8 locale"},
      {exiting(255), "Archive engine error code 255", "the largest exit status"},
  };
#ifdef _WIN32  // a crash ends a Windows program with its exception's code
  cases.push_back({exiting(static_cast<int>(0xC0000005)), "Archive engine error code 3221225477",
                   "a crash: the exception's code"});
#else
  // Signal 9 gives 137, as 128 + 9.
  cases.push_back({killed_by(9), "Archive engine error code 137", "a crash: 128 + the signal"});
#endif
  for (const Case& c : cases) {
    // 7z is rewritten for each case, and no other engine is installed, so each case runs this
    // script.
    install("7z", c.script);
    if (c.failure) {
      EXPECT_EQ(failure_text([] { run_listing(); }), *c.failure) << c.why;
    } else {
      const FinishedRun run = run_listing();
      // Exit code 1 is kept in the run, not turned into 0.
      EXPECT_EQ(run.exit_code, 1u) << c.why;
      EXPECT_EQ(run.out, "listing") << c.why;
      EXPECT_EQ(run.err, "note") << c.why;
    }
  }
}

// The engine is told the password, or that there is none, and its word for an encrypted archive
// or for a file that is none becomes a sentence of ours.
TEST_F(RunnerTest, PasswordAndNotAnArchiveFailuresAreRecognised) {
  // Each case checks both the message and the Failure kind. The not-an-archive message appends the
  // archive path on its own line.
  struct Case {
    FakeEngineScript script;
    Password password;
    std::string failure;
    Failure::Kind kind;
  };
  const std::vector<Case> cases = {
      {printing("", "ERROR: /a/archive\nCan not open encrypted archive. Wrong password?", 2),
       std::nullopt, "This archive needs a password.", Failure::Kind::password_needed},
      {printing("", "ERROR: Wrong password : a.txt", 2), "guess", "Wrong password.",
       Failure::Kind::wrong_password},
      {printing("", "ERROR: /a/archive\nCan not open the file as archive", 2), std::nullopt,
       "Ombrix cannot read this file as an archive:\n/a/archive", Failure::Kind::plain},
  };
  for (const Case& c : cases) {
    // Clears the fake's recorded input from the previous case.
    reset_bin();
    install("7z", c.script);
    try {
      run_listing(c.password);
      // ADD_FAILURE, unlike FAIL, lets the input check below still run when nothing is thrown.
      ADD_FAILURE() << c.failure;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), c.failure);
      EXPECT_EQ(failure.kind(), c.kind) << c.failure;
    }
    // The fake must have read the password and a line end, or only the line end when there is no
    // password.
    EXPECT_EQ(testing::recorded_input(bin_ / "7z"), c.password.value_or("") + "\n") << c.failure;
  }
}

TEST_F(RunnerTest, TheFinishedRunHoldsDecodedOutputs) {
  // Expects the CR LF and the lone CR made LF, and the invalid byte replaced.
  install("7z", printing("a.txt\r\nb\xFF.txt\r\n", "warn\r", 0));
  const FinishedRun run = run_listing();
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.out, "a.txt\nb\xEF\xBF\xBD.txt\n");
  EXPECT_EQ(run.err, "warn\n");
}

// The WinRAR runner counts an output holding any invalid byte as empty. The fallback then moves to
// the other output, or to "WinRAR error code" and the number.
TEST_F(RunnerTest, WinrarRunnerDropsOutputThatIsNotValidText) {
  struct Case {
    FakeEngineScript script;
    std::string failure;
    const char* why;
  };
  std::vector<Case> cases = {
      {printing("", "\xFF\xFE", 3), "WinRAR error code 3",
       "invalid error output and empty normal output"},
      {printing("\xFF", "bad \xFF", 3), "WinRAR error code 3", "both outputs invalid"},
      {printing("  Cannot create /out/new.rar\r\n", "\xFF bad", 9), "Cannot create /out/new.rar",
       "invalid error output: the normal output"},
      {printing("", "\nDisk full\n", 5), "Disk full", "valid error output"},
  };
#ifdef _WIN32  // a crash ends a Windows program with its exception's code
  cases.push_back(
      {exiting(static_cast<int>(0xC0000005)), "WinRAR error code 3221225477", "a crash"});
#else
  // Signal 15 gives 143, as 128 + 15.
  cases.push_back({killed_by(15), "WinRAR error code 143", "a crash"});
#endif
  for (const Case& c : cases) {
    install("rar", c.script);
    EXPECT_EQ(failure_text([] { winrar({{"a"}, ""}); }), c.failure) << c.why;
  }

  // Exit code 1 succeeds. The invalid normal output is emptied, while the valid error output is
  // kept and decoded.
  install("rar", printing("Done\xFF\r\n", "warning\r\n", 1));
  const FinishedRun run = winrar({{"a"}, ""});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "") << "an invalid output counts as empty";
  EXPECT_EQ(run.err, "warning\n");
}

TEST_F(RunnerTest, AnEngineThatCannotStartFailsWithTheSystemText) {
  // On Windows neither is a program; on POSIX systems the first names a missing interpreter.
  testing::write_file(engine("7z"), "#!/no/such/interpreter\n");
  chmod(engine("7z").c_str(), 0755);
  testing::write_file(engine("rar"), "a text file without an interpreter line\n");
  chmod(engine("rar").c_str(), 0755);
  EXPECT_EQ(failure_text([] { run_listing(); }),
            engine("7z") + ": " +
                system_text(ENOENT, windows_error::bad_exe_format, base_name(engine("7z"))));
  EXPECT_EQ(failure_text([] { winrar({{"a"}, ""}); }),
            engine("rar") + ": " +
                system_text(ENOEXEC, windows_error::bad_exe_format, base_name(engine("rar"))));
}

// engine_failure_text prefers the trimmed error output, then the trimmed normal output, then the
// prefix with the code. 4294967295, the largest 32-bit unsigned value, prints in full.
TEST(EngineFailureTextTest, ErrorOutputElseNormalOutputElseTheFallbackWithTheCode) {
  struct Case {
    std::string out;
    std::string err;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"out", " err\n", "err"},
      {" out\n", "\t", "out"},
      {" ", "", "Prefix 4294967295"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine_failure_text(c.out, c.err, 4294967295ul, "Prefix "), c.expected);
  // engine_output_text gives nullopt when both outputs are blank, a multi-byte blank included, and
  // the trimmed text otherwise.
  EXPECT_EQ(engine_output_text(" \n", "\xE2\x80\x83"), std::nullopt);
  EXPECT_EQ(engine_output_text(" a\n", ""), "a");
}

// The real 7-Zip behind the engine runner.
class RealSevenZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // find_7zip searches the PATH in force before path_ replaces it. path_ is optional so that a
    // skipped test leaves PATH untouched.
    const std::optional<std::string> real = find_7zip();
    if (!real) GTEST_SKIP() << "7-Zip is not installed";
    std::filesystem::create_directories(tmp_ / "bin");
#ifdef _WIN32  // no links there; Windows' 7za.exe needs nothing beside it
    std::filesystem::copy_file(filesystem_path(*real), filesystem_path(seven_zip_));
#else
    // The real engine appears as bin/7z, the only program on the new PATH, so run_engine picks it.
    std::filesystem::create_symlink(*real, seven_zip_);
#endif
    path_.emplace("PATH", tmp_ / "bin");
  }

  std::string make_archive() {
    testing::write_file(tmp_ / "in/hello.txt", std::string(3000, 'h'));
    const std::string archive = tmp_ / "hello.7z";
    // The archive is made with run_and_decode directly, so only the list and test steps go through
    // the engine choice.
    EXPECT_EQ(run_and_decode(seven_zip_, {{"a", archive, tmp_ / "in/hello.txt"}, ""},
                             InvalidBytes::replace)
                  .exit_code,
              0u);
    return archive;
  }

  TempDir tmp_;
  std::string seven_zip_ = testing::program_path(tmp_ / "bin/7z");
  std::optional<ScopedEnv> path_;
};

TEST_F(RealSevenZipTest, ListsAndTestsAnArchiveItMade) {
  const std::string archive = make_archive();
  const EngineRun listing = run_engine(archive, std::nullopt, [&](const ArchiveEngine& engine,
                                                                   const Password& given) {
    return engine.list(archive, given);
  });
  EXPECT_TRUE(listing.out.ends_with(" hello.txt\n")) << listing.out;

  const FinishedRun test = run_engine(archive, std::nullopt, [&](const ArchiveEngine& engine,
                                                                 const Password& given) {
    return engine.test(archive, given);
  });
  EXPECT_EQ(test.exit_code, 0u);
  EXPECT_NE(test.out.find("Everything is Ok"), std::string::npos) << test.out;
}

TEST_F(RealSevenZipTest, ADamagedArchiveFailsWithTheEnginesErrorOutput) {
  const std::string archive = make_archive();
  std::string bytes = testing::read_file(archive);
  // Inverts bytes 40 to 59 of the archive, twenty in all, to damage it.
  for (std::size_t i = 40; i < 60; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  testing::write_file(archive, bytes);

  const std::string text = failure_text([&] {
    run_engine(archive, std::nullopt, [&](const ArchiveEngine& engine, const Password& given) {
      return engine.test(archive, given);
    });
  });
  // The failure text is the engine's error output, which names the damaged member.
  EXPECT_TRUE(text.starts_with("ERROR")) << text;
  EXPECT_NE(text.find("hello.txt"), std::string::npos) << text;
}

}  // namespace
}  // namespace ombrix
