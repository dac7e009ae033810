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

// Standard input is empty unless a test passes `input`.
ChildOutcome cli(const std::vector<std::string>& arguments, const std::string& input = "") {
  return run_cli(arguments, input);
}

TEST(CliExtract, ExtractsEverythingOrTheNamedEntries) {
  TempDir dir;
  // The explicit "docs/" entry lets the second run name a folder.
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/a.txt", "alpha"}, {"b.txt", "beta"}});

  ChildOutcome all = cli({"extract", dir / "a.zip", dir / "all"});
  EXPECT_EQ(all.exit_code, 0u);
  EXPECT_EQ(all.out, "Extracted successfully to:\n" + dir / "all" + "\n");
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(read_file(dir / "all/docs/a.txt"), "alpha");
  EXPECT_EQ(read_file(dir / "all/b.txt"), "beta");

  // Naming "docs/" creates that folder but not "docs/a.txt", so a folder name does not bring its
  // members along.
  ChildOutcome chosen = cli({"extract", dir / "a.zip", dir / "some", "b.txt", "docs/"});
  EXPECT_EQ(chosen.exit_code, 0u);
  EXPECT_EQ(read_file(dir / "some/b.txt"), "beta");
  EXPECT_TRUE(fs::is_empty(dir / "some/docs"));
}

TEST(CliExtract, FailuresGoToStandardErrorAndWriteNothing) {
  TempDir dir;
  // "../evil.txt" would land beside the destination folder, outside it.
  write_zip(dir / "evil.zip", {{"good.txt", "fine"}, {"../evil.txt", "bad"}});
  fs::create_directory(dir / "out");
  ChildOutcome run = cli({"extract", dir / "evil.zip", dir / "out"});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Unsafe path found inside archive; extraction stopped.\n");
  // Not even "good.txt", listed before the unsafe entry, is left in the destination.
  EXPECT_TRUE(fs::is_empty(dir / "out"));
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));

  // Without DEST, extract exits with 2 and prints its usage line.
  ChildOutcome usage = cli({"extract", dir / "evil.zip"});
  EXPECT_EQ(usage.exit_code, 2u);
  EXPECT_NE(usage.err.find("usage: ombrix-cli extract ARCHIVE DEST [NAME...] [--password-stdin]"),
            std::string::npos)
      << usage.err;
}

TEST(CliExtract, ThePasswordIsOneLineOfStandardInput) {
  TempDir dir;
  write_file(dir / "src/secret.txt", "for your eyes only");
  // 7-Zip runs inside src and writes s.zip one folder up, with ZipCrypto and the password SECRET.
  run_7z({"a", "-tzip", "-mem=ZipCrypto", "-pSECRET", "../s.zip", "secret.txt"}, dir / "src");
  struct Case {
    std::vector<std::string> switches;
    std::string input;
    unsigned long exit_code;
    std::string err;
  };
  // Only the first line is read, and a CR before its LF is dropped. An empty line or no input at
  // all is refused. Without the switch the input is never read, so the encrypted member fails
  // under its own name.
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

// Every command that reads an archive takes the password the same way; an engine archive whose
// names are encrypted is the one that needs it to be listed at all.
TEST(CliPassword, ListTestAndExtractOpenAnArchiveWithEncryptedNames) {
  TempDir dir;
  write_file(dir / "src/secret.txt", "for your eyes only");
  // -mhe=on encrypts the names as well, so even listing needs the password.
  run_7z({"a", "-t7z", "-pSECRET", "-mhe=on", "../s.7z", "secret.txt"}, dir / "src");
  const std::vector<std::vector<std::string>> commands = {
      {"list", dir / "s.7z"}, {"test", dir / "s.7z"}, {"extract", dir / "s.7z", dir / "out"}};
  for (std::vector<std::string> arguments : commands) {
    // Without the switch, all three commands stop at once with the same message.
    const ChildOutcome none = cli(arguments);
    EXPECT_EQ(none.exit_code, 1u) << arguments[0];
    EXPECT_EQ(none.err, "This archive needs a password.\n") << arguments[0];

    arguments.push_back("--password-stdin");
    // Only the message is checked for a wrong password.
    const ChildOutcome wrong = cli(arguments, "guess\n");
    EXPECT_EQ(wrong.err, "Wrong password.\n") << arguments[0];
    const ChildOutcome right = cli(arguments, "SECRET\n");
    EXPECT_EQ(right.exit_code, 0u) << arguments[0] << ": " << right.err;
  }
  // The extract command's last run, with the right password, wrote the file.
  EXPECT_EQ(read_file(dir / "out/secret.txt"), "for your eyes only");
}

// A file extracted over goes to the Trash when it differs, unless --no-trash says otherwise;
// --quiet changes nothing but the progress a terminal would show.
TEST(CliExtract, ReplacedFilesGoToTheTrashUnlessAskedOtherwise) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"notes.txt", "as archived"}});
  struct Case {
    std::vector<std::string> switches;
    std::string said;
    bool trashed;
  };
  // The --quiet case expects the same summary and Trash behaviour as a plain run.
  const std::vector<Case> cases = {
      {{"--quiet"}, "Replaced 1 file that already existed; 1 with other content is in the Trash.",
       true},
      {{"--no-trash"}, "Replaced 1 file that already existed.", false},
  };
  for (const Case& c : cases) {
    if (trash_readable) fs::remove_all(test_trash());
    // Rewritten for each case because the previous case replaced it; "edited since" differs from
    // the archived text, so it counts as other content.
    write_file(dir / "out/notes.txt", "edited since");
    std::vector<std::string> arguments = {"extract", dir / "a.zip", dir / "out"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    const ChildOutcome run = cli(arguments);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    // The replace summary follows the success text after a blank line.
    EXPECT_EQ(run.out, "Extracted successfully to:\n" + dir / "out" + "\n\n" + c.said + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / "out/notes.txt"), "as archived");
    if (trash_readable) {
      EXPECT_EQ(fs::exists(test_trash() + "/files/notes.txt"), c.trashed) << c.switches[0];
    }
  }
  if (trash_readable) fs::remove_all(test_trash());
}

}  // namespace
}  // namespace ombrix::testing
