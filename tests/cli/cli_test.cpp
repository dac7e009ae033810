// ombrix-cli as a script sees it: the real program, its outputs and its exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/platform.h"
#include "tests/cli/run_cli.h"
#include "engine/discovery.h"
#include "tests/archive/tar_fixture.h"
#include "tests/engine/scoped_cwd.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

// Every test here runs the real program with empty standard input; run_cli also turns Windows CR
// LF back into LF, so the expected texts below use plain "\n".
ChildOutcome cli(const std::vector<std::string>& arguments) { return run_cli(arguments); }

TEST(CliList, PrintsOneRowPerMemberThenTheCount) {
  TempDir dir;
  // The folder entry becomes its own row, and 1280 bytes is the size the listing prints as "1.2
  // KB".
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/read me.txt", std::string(1280, 'x')}});
  ChildOutcome run = cli({"list", dir / "a.zip"});
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.err, "");
  // The packed size depends on the compressor; everything else is fixed.
  const std::string packed = run.out.substr(run.out.find("1.2 KB\t") + 7,
                                            run.out.find("\tTXT") - run.out.find("1.2 KB\t") - 7);
  // The packed column lies between "1.2 KB\t" (7 characters, hence the +7) and "\tTXT"; 1280
  // repeated 'x' are expected to pack below a kilobyte, so the text must end in " B".
  EXPECT_TRUE(packed.ends_with(" B")) << packed;
  // Rows are name, size, packed size and type, separated by tabs; the folder row shows 0 B twice
  // with the type Folder, and the count line includes the folder.
  EXPECT_EQ(run.out, "docs/\t0 B\t0 B\tFolder\ndocs/read me.txt\t1.2 KB\t" + packed +
                         "\tTXT\n2 item(s)\n");
}

TEST(CliList, NamesCannotForgeRowsOrSpeakToTheTerminal) {
  TempDir dir;
  // Each name holds a character that could split a row or drive a terminal: a newline, a tab, ESC
  // sequences, a backslash with a CR, a C1 control (U+0085, bytes C2 85) and DEL.
  write_tar(dir / "odd.tar",
            {{.name = "two\nlines.txt", .content = "x"},
             {.name = "tab\there", .content = "x"},
             {.name = "\x1B[31mred\x1B[0m", .content = "x"},
             {.name = "back\\slash\r", .content = "x"},
             {.name = "c1\xC2\x85next.t\x7F", .content = "x"}},
            TarCompression::none);
  const ChildOutcome run = cli({"list", dir / "odd.tar"});
  // On Windows, libarchive reads a backslash in a TAR name as the separator it is there.
  const std::string backslash = this_platform == Platform::windows ? "/" : "\\\\";
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out,
            "two\\nlines.txt\t1 B\t\tTXT\n"
            "tab\\there\t1 B\t\tFile\n"
            "\\x1b[31mred\\x1b[0m\t1 B\t\tFile\n"
            "back" + backslash + "slash\\r\t1 B\t\tFile\n"
            "c1\\u0085next.t\\x7f\t1 B\t\tT\\x7f\n"
            "5 item(s)\n");
}

TEST(CliTest, PassesSoundAndFailsDamagedArchives) {
  TempDir dir;
  write_zip(dir / "good.zip", {{"a.txt", "fine"}});
  // The member's text appears as-is in the archive bytes, so changing its first byte damages that
  // member while the archive stays readable.
  write_zip(dir / "bad.zip", {{"b.txt", "soon damaged", true}});
  std::string bytes = read_file(dir / "bad.zip");
  bytes[bytes.find("soon damaged")] = 'S';
  write_file(dir / "bad.zip", bytes);

  ChildOutcome good = cli({"test", dir / "good.zip"});
  EXPECT_EQ(good.exit_code, 0u);
  EXPECT_EQ(good.out, "Archive test passed. No errors were found.\n");

  ChildOutcome bad = cli({"test", dir / "bad.zip"});
  // A damaged member gives exit 1, nothing on standard output, and the member's name on standard
  // error.
  EXPECT_EQ(bad.exit_code, 1u);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "Damaged file found: b.txt\n");

  ChildOutcome missing = cli({"list", dir / "none.zip"});
  EXPECT_EQ(missing.exit_code, 1u);
  // A missing archive fails with the path followed by the system's text for the error.
  EXPECT_EQ(missing.err, dir / "none.zip" + ": No such file or directory\n");
}

// Operands that begin with "-" reach the real 7-Zip as paths on every command line, never as
// switches: "-sdel" would have 7-Zip delete the sources after adding them.
TEST(CliEngineOperands, PathsThatLookLikeSwitchesStayPaths) {
  // Everything below needs the real 7-Zip engine, so the test is skipped without it.
  if (!find_7zip()) GTEST_SKIP() << "7-Zip is not installed";
  TempDir dir;
  // Relative names resolve inside the temporary folder, so "-sdel" and "-new.7z" reach ombrix-cli
  // with nothing in front of their leading dash.
  const ScopedCwd in_dir(dir.path());
  write_file("keep.txt", "keep me");
  write_file("-sdel", "a file named like a switch");

  // "--" ends ombrix-cli's own options: "-new.7z" is the destination, and "-sdel" and "keep.txt"
  // are the sources.
  ChildOutcome run = cli({"create-7z", "--", "-new.7z", "-sdel", "keep.txt"});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(read_file(dir / "keep.txt"), "keep me");
  EXPECT_EQ(read_file(dir / "-sdel"), "a file named like a switch");

  run = cli({"list", "--", "-new.7z"});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  // The member named "-sdel" is listed, and the archive holds exactly the two sources.
  EXPECT_NE(run.out.find("-sdel\t"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with("2 item(s)\n")) << run.out;

  EXPECT_EQ(cli({"test", "--", "-new.7z"}).out, "Archive test passed. No errors were found.\n");

  run = cli({"extract", "--", "-new.7z", "-all"});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(read_file(dir / "-all/keep.txt"), "keep me");
  // A name after the destination selects one member; keep.txt being absent shows that "-sdel"
  // acted as a member name.
  run = cli({"extract", "--", "-new.7z", "-chosen", "-sdel"});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(read_file(dir / "-chosen/-sdel"), "a file named like a switch");
  EXPECT_FALSE(std::filesystem::exists(dir / "-chosen/keep.txt"));
}

TEST(CliUsage, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    unsigned long exit_code;
    std::string needle;  // found in the output that matters
  };
  // Help and version succeed with exit 0, and usage errors exit with 2.
  for (const Case& c : {Case{{"--help"}, 0, "ombrix-cli list ARCHIVE"},
                        Case{{"--version"}, 0, "ombrix-cli 0.1.0"},
                        Case{{}, 2, "no command given"},
                        Case{{"frobnicate"}, 2, "unknown command 'frobnicate'"},
                        Case{{"list"}, 2, "usage: ombrix-cli list ARCHIVE"},
                        Case{{"list", "a", "b"}, 2, "usage: ombrix-cli list ARCHIVE"},
                        Case{{"test", "--bogus", "a"}, 2, "unknown option '--bogus'"}}) {
    ChildOutcome run = cli(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.needle;
    // Successes are checked on standard output and failures on standard error.
    const std::string& text = c.exit_code == 0 ? run.out : run.err;
    EXPECT_NE(text.find(c.needle), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ombrix::testing
