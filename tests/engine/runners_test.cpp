#include "engine/runners.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/seven_zip.h"
#include "base/failure.h"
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
using testing::TempDir;
using Calls = std::vector<std::vector<std::string>>;

const Args kSevenArgs = {"l", "-ba", "/a/archive"};
const Args kRarArgs = {"lb", "-c-", "/a/archive"};

// The engine runner on the list command line, whichever engine it finds.
EngineRun run_listing() {
  return run_engine([](const ArchiveEngine& engine) { return engine.list_args("/a/archive"); });
}

// Fake engines on a search path of their own, read in a UTF-8 locale.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(utf8_.applied()); }

  std::string engine(const std::string& name) const { return bin_ / name; }
  std::string install(const std::string& name, const FakeEngineScript& script = {}) {
    testing::write_fake_engine(engine(name), script);
    return engine(name);
  }
  void reset_bin() {
    std::filesystem::remove_all(bin_.path());
    std::filesystem::create_directories(bin_.path());
  }

  TempDir bin_;
  ScopedEnv path_{"PATH", bin_.path().string()};
  testing::ScopedCtypeLocale utf8_{"C.UTF-8"};
};

TEST_F(RunnerTest, EachRunnerPicksItsEngineAndArgumentList) {
  struct Case {
    std::vector<std::string> installed;
    std::string engine_runner_runs;  // with kSevenArgs when its name begins with 7z
    std::optional<std::string> winrar_runner_runs;
  };
  const std::vector<Case> cases = {
      {{"7z", "rar"}, "7z", "rar"},     {{"7za"}, "7za", std::nullopt},
      {{"7zz"}, "7zz", std::nullopt},   {{"unrar"}, "unrar", "unrar"},
      {{"rar", "unrar"}, "rar", "rar"},
  };
  const Args creation_args = {"a", "-ep1", "/out/new.rar", "/in/file"};
  for (const Case& c : cases) {
    reset_bin();
    for (const std::string& name : c.installed) install(name);
    const std::string what = ::testing::PrintToString(c.installed);

    const EngineRun run = run_listing();
    EXPECT_EQ(run.exit_code, 0u) << what;
    EXPECT_EQ(run.engine->executable(), engine(c.engine_runner_runs)) << what;
    const Args& expected = c.engine_runner_runs.starts_with("7z") ? kSevenArgs : kRarArgs;
    EXPECT_EQ(testing::recorded_calls(engine(c.engine_runner_runs)), Calls{expected}) << what;

    if (c.winrar_runner_runs) {
      winrar(creation_args);
      const Calls expected_calls = *c.winrar_runner_runs == c.engine_runner_runs
                                       ? Calls{kRarArgs, creation_args}
                                       : Calls{creation_args};
      EXPECT_EQ(testing::recorded_calls(engine(*c.winrar_runner_runs)), expected_calls) << what;
    } else {
      EXPECT_EQ(failure_text([&] { winrar(creation_args); }),
                "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works "
                "without it.")
          << what;
    }
  }
}

TEST_F(RunnerTest, WithNoEngineTheEngineRunnerNamesBothPrograms) {
  EXPECT_EQ(failure_text([] { run_listing(); }),
            "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
            "never connects to the internet.");
}

TEST_F(RunnerTest, EngineRunnerAcceptsExitCodesZeroAndOneAndWordsOtherFailures) {
  struct Case {
    FakeEngineScript script;
    std::optional<std::string> failure;  // none: the run succeeds
    const char* why;
  };
  const std::vector<Case> cases = {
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
      {killed_by(9), "Archive engine error code 137", "a crash: 128 + the signal"},
      {exiting(255), "Archive engine error code 255", "the largest exit status"},
  };
  for (const Case& c : cases) {
    install("7z", c.script);
    if (c.failure) {
      EXPECT_EQ(failure_text([] { run_listing(); }), *c.failure) << c.why;
    } else {
      const FinishedRun run = run_listing();
      EXPECT_EQ(run.exit_code, 1u) << c.why;
      EXPECT_EQ(run.out, "listing") << c.why;
      EXPECT_EQ(run.err, "note") << c.why;
    }
  }
}

TEST_F(RunnerTest, TheFinishedRunHoldsDecodedOutputs) {
  install("7z", printing("a.txt\r\nb\xFF.txt\r\n", "warn\r", 0));
  const FinishedRun run = run_listing();
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.out, "a.txt\nb\xEF\xBF\xBD.txt\n");
  EXPECT_EQ(run.err, "warn\n");
}

TEST_F(RunnerTest, WinrarRunnerDropsOutputThatIsNotValidText) {
  struct Case {
    FakeEngineScript script;
    std::string failure;
    const char* why;
  };
  const std::vector<Case> cases = {
      {printing("", "\xFF\xFE", 3), "WinRAR error code 3",
       "invalid error output and empty normal output"},
      {printing("\xFF", "bad \xFF", 3), "WinRAR error code 3", "both outputs invalid"},
      {printing("  Cannot create /out/new.rar\r\n", "\xFF bad", 9), "Cannot create /out/new.rar",
       "invalid error output: the normal output"},
      {printing("", "\nDisk full\n", 5), "Disk full", "valid error output"},
      {killed_by(15), "WinRAR error code 143", "a crash"},
  };
  for (const Case& c : cases) {
    install("rar", c.script);
    EXPECT_EQ(failure_text([] { winrar({"a"}); }), c.failure) << c.why;
  }

  install("rar", printing("Done\xFF\r\n", "warning\r\n", 1));
  const FinishedRun run = winrar({"a"});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "") << "an invalid output counts as empty";
  EXPECT_EQ(run.err, "warning\n");
}

TEST_F(RunnerTest, AnEngineThatCannotStartFailsWithTheSystemText) {
  testing::write_file(engine("7z"), "#!/no/such/interpreter\n");
  chmod(engine("7z").c_str(), 0755);
  testing::write_file(engine("rar"), "a text file without an interpreter line\n");
  chmod(engine("rar").c_str(), 0755);
  EXPECT_EQ(failure_text([] { run_listing(); }),
            engine("7z") + ": No such file or directory");
  EXPECT_EQ(failure_text([] { winrar({"a"}); }), engine("rar") + ": Exec format error");
}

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
  EXPECT_EQ(engine_output_text(" \n", "\xE2\x80\x83"), std::nullopt);
  EXPECT_EQ(engine_output_text(" a\n", ""), "a");
}

// The real 7-Zip behind the engine runner.
class RealSevenZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> real = find_on_search_path("7z");
    if (!real) GTEST_SKIP() << "7-Zip is not installed";
    std::filesystem::create_directories(tmp_ / "bin");
    std::filesystem::create_symlink(*real, tmp_ / "bin/7z");
    path_.emplace("PATH", tmp_ / "bin");
  }

  std::string make_archive() {
    testing::write_file(tmp_ / "in/hello.txt", std::string(3000, 'h'));
    const std::string archive = tmp_ / "hello.7z";
    EXPECT_EQ(run_and_decode(tmp_ / "bin/7z", {"a", archive, tmp_ / "in/hello.txt"},
                             InvalidBytes::replace)
                  .exit_code,
              0u);
    return archive;
  }

  TempDir tmp_;
  std::optional<ScopedEnv> path_;
};

TEST_F(RealSevenZipTest, ListsAndTestsAnArchiveItMade) {
  const std::string archive = make_archive();
  const EngineRun listing =
      run_engine([&](const ArchiveEngine& engine) { return engine.list_args(archive); });
  EXPECT_TRUE(listing.out.ends_with(" hello.txt\n")) << listing.out;

  const FinishedRun test =
      run_engine([&](const ArchiveEngine& engine) { return engine.test_args(archive); });
  EXPECT_EQ(test.exit_code, 0u);
  EXPECT_NE(test.out.find("Everything is Ok"), std::string::npos) << test.out;
}

TEST_F(RealSevenZipTest, ADamagedArchiveFailsWithTheEnginesErrorOutput) {
  const std::string archive = make_archive();
  std::string bytes = testing::read_file(archive);
  for (std::size_t i = 40; i < 60; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  testing::write_file(archive, bytes);

  const std::string text = failure_text(
      [&] { run_engine([&](const ArchiveEngine& engine) { return engine.test_args(archive); }); });
  EXPECT_TRUE(text.starts_with("ERROR")) << text;
  EXPECT_NE(text.find("hello.txt"), std::string::npos) << text;
}

}  // namespace
}  // namespace ombrix
