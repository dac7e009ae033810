// ombrix-cli as a script sees it: the real program, its outputs and its exit codes.
#include <gtest/gtest.h>

#include "engine/child_process.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

ChildOutcome cli(const std::vector<std::string>& arguments) {
  return run_child(OMBRIX_CLI_PATH, arguments);
}

TEST(CliList, PrintsOneRowPerMemberThenTheCount) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/read me.txt", std::string(1280, 'x')}});
  ChildOutcome run = cli({"list", dir / "a.zip"});
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.err, "");
  // The packed size depends on the compressor; everything else is fixed.
  const std::string packed = run.out.substr(run.out.find("1.2 KB\t") + 7,
                                            run.out.find("\tTXT") - run.out.find("1.2 KB\t") - 7);
  EXPECT_TRUE(packed.ends_with(" B")) << packed;
  EXPECT_EQ(run.out, "docs/\t0 B\t0 B\tFolder\ndocs/read me.txt\t1.2 KB\t" + packed +
                         "\tTXT\n2 item(s)\n");
}

TEST(CliTest, PassesSoundAndFailsDamagedArchives) {
  TempDir dir;
  write_zip(dir / "good.zip", {{"a.txt", "fine"}});
  write_zip(dir / "bad.zip", {{"b.txt", "soon damaged", true}});
  std::string bytes = read_file(dir / "bad.zip");
  bytes[bytes.find("soon damaged")] = 'S';
  write_file(dir / "bad.zip", bytes);

  ChildOutcome good = cli({"test", dir / "good.zip"});
  EXPECT_EQ(good.exit_code, 0u);
  EXPECT_EQ(good.out, "Archive test passed. No errors were found.\n");

  ChildOutcome bad = cli({"test", dir / "bad.zip"});
  EXPECT_EQ(bad.exit_code, 1u);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "Damaged file found: b.txt\n");

  ChildOutcome missing = cli({"list", dir / "none.zip"});
  EXPECT_EQ(missing.exit_code, 1u);
  EXPECT_EQ(missing.err, dir / "none.zip" + ": No such file or directory\n");
}

TEST(CliUsage, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    unsigned long exit_code;
    std::string needle;  // found in the output that matters
  };
  for (const Case& c : {Case{{"--help"}, 0, "ombrix-cli list ARCHIVE"},
                        Case{{"--version"}, 0, "ombrix-cli 0.1.0"},
                        Case{{}, 2, "no command given"},
                        Case{{"frobnicate"}, 2, "unknown command 'frobnicate'"},
                        Case{{"list"}, 2, "usage: ombrix-cli list ARCHIVE"},
                        Case{{"list", "a", "b"}, 2, "usage: ombrix-cli list ARCHIVE"},
                        Case{{"test", "--bogus", "a"}, 2, "unknown option '--bogus'"}}) {
    ChildOutcome run = cli(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.needle;
    const std::string& text = c.exit_code == 0 ? run.out : run.err;
    EXPECT_NE(text.find(c.needle), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ombrix::testing
