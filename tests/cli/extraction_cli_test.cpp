// ombrix-cli extract as a script sees it: the real program, its outputs and exit codes, the
// password on standard input.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/run_cli.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

ChildOutcome cli(const std::vector<std::string>& arguments, const std::string& input = "") {
  return run_cli(arguments, input);
}

TEST(CliExtract, ExtractsEverythingOrTheNamedEntries) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/a.txt", "alpha"}, {"b.txt", "beta"}});

  ChildOutcome all = cli({"extract", dir / "a.zip", dir / "all"});
  EXPECT_EQ(all.exit_code, 0u);
  EXPECT_EQ(all.out, "Extracted successfully to:\n" + dir / "all" + "\n");
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(read_file(dir / "all/docs/a.txt"), "alpha");
  EXPECT_EQ(read_file(dir / "all/b.txt"), "beta");

  ChildOutcome chosen = cli({"extract", dir / "a.zip", dir / "some", "b.txt", "docs/"});
  EXPECT_EQ(chosen.exit_code, 0u);
  EXPECT_EQ(read_file(dir / "some/b.txt"), "beta");
  EXPECT_TRUE(fs::is_empty(dir / "some/docs"));
}

TEST(CliExtract, FailuresGoToStandardErrorAndWriteNothing) {
  TempDir dir;
  write_zip(dir / "evil.zip", {{"good.txt", "fine"}, {"../evil.txt", "bad"}});
  fs::create_directory(dir / "out");
  ChildOutcome run = cli({"extract", dir / "evil.zip", dir / "out"});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unsafe path found inside archive; extraction stopped.\n");
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));

  ChildOutcome usage = cli({"extract", dir / "evil.zip"});
  EXPECT_EQ(usage.exit_code, 2u);
  EXPECT_NE(usage.err.find("usage: ombrix-cli extract ARCHIVE DEST [NAME...] [--password-stdin]"),
            std::string::npos)
      << usage.err;
}

TEST(CliExtract, ThePasswordIsOneLineOfStandardInput) {
  TempDir dir;
  write_file(dir / "src/secret.txt", "for your eyes only");
  run_7z({"a", "-tzip", "-mem=ZipCrypto", "-pSECRET", "../s.zip", "secret.txt"}, dir / "src");
  struct Case {
    std::vector<std::string> switches;
    std::string input;
    unsigned long exit_code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--password-stdin"}, "SECRET\n", 0, ""},
      {{"--password-stdin"}, "SECRET\r\nignored\n", 0, ""},
      {{"--password-stdin"}, "\n", 1, "Password cannot be empty.\n"},
      {{"--password-stdin"}, "", 1, "Password cannot be empty.\n"},
      {{}, "SECRET\n", 1, "secret.txt: No password provided\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir / "out");
    std::vector<std::string> arguments = {"extract", dir / "s.zip", dir / "out"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    ChildOutcome run = cli(arguments, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.input;
    EXPECT_EQ(run.err, c.err) << c.input;
    EXPECT_EQ(fs::exists(dir / "out/secret.txt"), c.exit_code == 0) << c.input;
  }
}

}  // namespace
}  // namespace ombrix::testing
