// Creation through the engines: the argument lists they get, their exit-code policies and the
// failure texts; fake engines recording their calls, and the real 7-Zip for 7Z archives.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "archive/jobs.h"
#include "engine/child_process.h"
#include "engine/discovery.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"
#include "base/file_system.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/engine/scoped_locale.h"
#include "tests/support/failure_text.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

// The failure text when no WinRAR is found on PATH; the fixture's PATH holds only its own folder,
// so this applies until a fake "rar" is installed there.
const std::string winrar_missing =
    "WinRAR was not found. Install WinRAR to open/create RAR and 7Z files. ZIP works without it.";
// Builds a fake engine that prints `out` and `err` and ends with `exit_code`, or with `signal`
// when that is not zero; files to write are left to the caller.
FakeEngineScript answering(std::string out, std::string err, int exit_code, int signal = 0) {
  FakeEngineScript script;
  script.out = std::move(out);
  script.err = std::move(err);
  script.exit_code = exit_code;
  script.signal = signal;
  return script;
}

const std::string password_zip_needs_winrar =
    "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a "
    "password.";

// Fake engines in a search path of their own (the real 7-Zip is out of reach there), their
// output read in a UTF-8 locale.
class EngineCreationTest : public ::testing::Test {
 protected:
  // The engines' output is decoded by the ctype locale, and the replacement-character case only
  // holds when the UTF-8 locale took effect.
  void SetUp() override { ASSERT_TRUE(utf8_.applied()); }

  // Writes the fake into the folder PATH points at and gives its full path, next to which the
  // recorded arguments and standard input are kept.
  std::string install(const std::string& name, const FakeEngineScript& script) {
    write_fake_engine(bin_ / name, script);
    return bin_ / name;
  }

  // Members are built in declaration order: bin_ must exist before path_ reads its path.
  TempDir bin_;
  TempDir work_;
  ScopedEnv path_{"PATH", bin_.path().string()};
  ScopedCtypeLocale utf8_{"C.UTF-8"};
};

// The table holds the 7-Zip policy: only exit code 0 succeeds. A failure shows trimmed stderr, or
// trimmed stdout when stderr is blank, or a fixed text when both are empty; an invalid byte shows
// as U+FFFD, and a crash or signal counts as failure too.
TEST_F(EngineCreationTest, SevenZipRunSucceedsOnExitCodeZeroOnly) {
  struct Case {
    FakeEngineScript script;
    std::string failure;  // empty: success
  };
  const std::vector<Case> cases = {
      {answering("Everything is Ok\n", "", 0), ""},
      {answering("some output", "  WARNING: cannot find a.txt\n", 1), "WARNING: cannot find a.txt"},
      {answering("\n  only normal output \n", " \n", 2), "only normal output"},
      {answering("", "", 2), "7-Zip could not create the archive."},
      {answering("", "bad \xff byte", 7), "bad \ufffd byte"},
#ifdef _WIN32  // a crash ends a Windows program with its exception's code
      {answering("", "", static_cast<int>(0xC0000005)), "7-Zip could not create the archive."},
#else
      {answering("", "", 0, 9), "7-Zip could not create the archive."},
#endif
  };
  // The space in the name checks that a source reaches the engine as one argument.
  const std::vector<std::string> sources = {work_ / "a b.txt"};
  // 7-Zip writes a hidden file beside the destination, which becomes the archive on success.
  const Args args = SevenZip::create(work_ / "<staged>-new.7z", sources, "pass word").args;
  // Each case reinstalls the fake and removes the previous case's records and archive, so the
  // counts below describe this run alone.
  for (const Case& c : cases) {
    FakeEngineScript script = c.script;
    script.writes = {{"", "7z data"}};
    const std::string seven_zip = install("7z", script);
    std::filesystem::remove(seven_zip + ".args");
    std::filesystem::remove(work_ / "new.7z");

    const std::string failure = failure_text([&] {
      EXPECT_EQ(jobs::create_7z(program_path(seven_zip), work_ / "new.7z", sources, "pass word"),
                "7Z created successfully:\n" + work_ / "new.7z");
    });

    EXPECT_EQ(failure, c.failure) << c.script.exit_code;
    EXPECT_EQ(std::filesystem::exists(work_ / "new.7z"), c.failure.empty()) << c.script.exit_code;
    // The fake writes archive data in every case, so an empty folder after a failure shows that
    // the job removed its hidden staging file, and a single name after success shows that only the
    // destination is left.
    EXPECT_EQ(list_folder(work_.path().string()).size(), c.failure.empty() ? 1u : 0u)
        << "nothing hidden is left behind";
    ASSERT_EQ(recorded_calls(seven_zip).size(), 1u);
    // The recorded call is compared with the arguments SevenZip::create builds for the placeholder
    // staging name.
    EXPECT_EQ(hidden_names_shown(recorded_calls(seven_zip)[0]), args);
    // The password reaches the engine on standard input, followed by a newline.
    EXPECT_EQ(recorded_input(seven_zip).substr(0, 10), "pass word\n");
    std::filesystem::remove(seven_zip + ".stdin");
  }
}

// A program that cannot start fails with its path and the system's own text for a missing file.
TEST_F(EngineCreationTest, SevenZipThatCannotStartFailsWithTheSystemText) {
  const std::string absent = program_path(bin_ / "7z");
  EXPECT_EQ(failure_text([&] { jobs::create_7z(absent, work_ / "new.7z", {"a"}, std::nullopt); }),
            absent + ": " + system_text(ENOENT, windows_error::file_not_found));
}

// WinRAR treats exit code 1 as a warning and succeeds; above that, trimmed stderr or else "WinRAR
// error code N" becomes the failure.
TEST_F(EngineCreationTest, RarRunsWinRarWhichSucceedsOnExitCodesZeroAndOne) {
  struct Case {
    FakeEngineScript script;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {answering("", "", 0), ""},
      {answering("", "warning only", 1), ""},
      {answering("", "\ncannot write the archive\n", 3), "cannot write the archive"},
      {answering("", "", 3), "WinRAR error code 3"},
  };
  const std::vector<std::string> sources = {work_ / "a", work_ / "b"};
  const Args args = WinRar::create_rar(work_ / "<staged>-new.rar", sources, "pw").args;
  for (const Case& c : cases) {
    FakeEngineScript script = c.script;
    script.writes = {{"", "rar data"}};
    // create_rar takes no program path, so WinRAR is found by name on PATH.
    const std::string rar = install("rar", script);
    std::filesystem::remove(rar + ".args");

    const std::string failure = failure_text([&] {
      EXPECT_EQ(jobs::create_rar(work_ / "new.rar", sources, "pw"),
                "RAR created successfully:\n" + work_ / "new.rar");
    });

    EXPECT_EQ(failure, c.failure) << c.script.exit_code;
    ASSERT_EQ(recorded_calls(rar).size(), 1u);
    EXPECT_EQ(hidden_names_shown(recorded_calls(rar)[0]), args);
  }
}

TEST_F(EngineCreationTest, RarWithoutWinRarFails) {
  EXPECT_EQ(failure_text([&] { jobs::create_rar(work_ / "new.rar", {"a"}, std::nullopt); }), winrar_missing);
}

// The first call runs before any WinRAR is installed and fails; the same call succeeds once "rar"
// is there, so WinRAR is looked up when the job runs. A single space is still a password, and exit
// code 1 still counts as success.
TEST_F(EngineCreationTest, PasswordZipGoesToWinRarFoundWhenTheJobRuns) {
  const std::vector<std::string> sources = {work_ / "a.txt", work_ / "Photos"};
  const std::string dest = work_ / "new.zip";

  EXPECT_EQ(failure_text([&] { jobs::create_zip(dest, sources, " "); }), password_zip_needs_winrar);

  FakeEngineScript script = answering("", "", 1);
  script.writes = {{"", "zip data"}};
  const std::string rar = install("rar", script);
  EXPECT_EQ(jobs::create_zip(dest, sources, " "), "ZIP created successfully:\n" + dest);
  EXPECT_EQ(read_file(dest), "zip data");
  const Args expected = {"a", "-afzip", "-ep1", "-p ", work_ / "<staged>-new.zip", sources[0],
                         sources[1]};
  ASSERT_EQ(recorded_calls(rar).size(), 1u);
  EXPECT_EQ(hidden_names_shown(recorded_calls(rar)[0]), expected);
}

// Runs only where 7-Zip is installed and lists the archives with -slt, whose "Path =" and
// "Encrypted =" lines the checks search for.
TEST(SevenZipCreation, RealSevenZipEncryptsNamesWithAPassword) {
  const std::optional<std::string> seven_zip = find_7zip();
  if (!seven_zip) GTEST_SKIP() << "7-Zip is not installed";
  TempDir dir;
  make_photos(dir.path().string());
  const std::vector<std::string> sources = {dir / "a.txt", dir / "Photos"};
  auto listing = [&](const std::string& archive, const std::string& password) {
    return run_child(*seven_zip, {"l", "-slt", "-p" + password, archive});
  };

  const std::string plain = dir / "plain.7z";
  jobs::create_7z(*seven_zip, plain, sources, std::nullopt);
  // An empty password is accepted for an archive made without one.
  const ChildOutcome open = listing(plain, "");
  EXPECT_EQ(open.exit_code, 0u);
  // 7-Zip names members with the separator of the system it runs on.
  EXPECT_NE(open.out.find("Path = " + native("Photos/2024/y.jpg")), std::string::npos) << open.out;
  EXPECT_EQ(open.out.find("Encrypted = +"), std::string::npos) << open.out;

  const std::string secret = dir / "secret.7z";
  jobs::create_7z(*seven_zip, secret, sources, "pass word");
  const ChildOutcome wrong = listing(secret, "wrong");
  EXPECT_NE(wrong.exit_code, 0u);  // the names themselves are encrypted
  EXPECT_EQ(wrong.out.find("a.txt"), std::string::npos) << wrong.out;
  const ChildOutcome right = listing(secret, "pass word");
  EXPECT_EQ(right.exit_code, 0u) << right.err;
  EXPECT_NE(right.out.find("Path = a.txt"), std::string::npos) << right.out;
  EXPECT_NE(right.out.find("Encrypted = +"), std::string::npos) << right.out;
}

}  // namespace
}  // namespace ombrix::testing
