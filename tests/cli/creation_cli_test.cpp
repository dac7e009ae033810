// The creation commands of ombrix-cli as a script sees them: arguments, the password on standard
// input, outputs and exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/child_process.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/cli/run_cli.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

// Runs ombrix-cli with `input` on its standard input.
ChildOutcome cli(const Args& arguments, const std::string& input = "") {
  // The input is the whole of the program's standard input, which ends after it.
  return run_cli(arguments, input);
}

// Fake engines alone on the search path.
class CreationCliTest : public ::testing::Test {
 protected:
  // The returned path is where recorded_calls and recorded_input look; the recordings are kept
  // beside it as ".args" and ".stdin" files.
  std::string install(const std::string& name, const FakeEngineScript& script = {}) {
    write_fake_engine(bin_ / name, script);
    return bin_ / name;
  }

  TempDir bin_;
  TempDir dir_;
  // Declared after bin_, so bin_ exists when this reads its path; for the test's life PATH lists
  // only bin_, so ombrix-cli finds only the engines a test installs and never a real 7z or rar.
  ScopedEnv path_{"PATH", bin_.path().string()};
};

TEST_F(CreationCliTest, WritesZipAndTarGzArchives) {
  make_photos(dir_.path().string());
  const std::string zip = dir_ / "out.zip";
  const std::string tar = dir_ / "out.tar.gz";

  const ChildOutcome zipped = cli({"create-zip", zip, dir_ / "a.txt", dir_ / "Photos"});
  const ChildOutcome tarred = cli({"create-tar-gz", tar, dir_ / "a.txt", dir_ / "Photos"});

  EXPECT_EQ(zipped.exit_code, 0u) << zipped.err;
  EXPECT_EQ(zipped.out, "ZIP created successfully:\n" + zip + "\n");
  // create-zip keeps each source's own name at the top and walks folders recursively.
  EXPECT_EQ(zip_names(zip), (Names{"a.txt", "Photos/x.jpg", "Photos/2024/y.jpg"}));
  EXPECT_EQ(tarred.exit_code, 0u) << tarred.err;
  EXPECT_EQ(tarred.out, "TAR.GZ created successfully:\n" + tar + "\n");
  // Only the TAR entry count is checked.
  EXPECT_EQ(tar_names(tar).size(), 6u);
}

TEST_F(CreationCliTest, ZipFolderWritesBesideTheFolderAndReplacesOnlyWhenAsked) {
  make_photos(dir_.path().string());
  const std::string dest = dir_ / "Photos.zip";

  // The trailing slash is ignored: the archive is named after the folder and written beside it,
  // and its names start with the folder's name, empty folders included.
  const ChildOutcome first = cli({"zip-folder", dir_ / "Photos/"});
  EXPECT_EQ(first.exit_code, 0u) << first.err;
  EXPECT_EQ(first.out, "Folder compressed successfully:\n" + dest + "\n");
  EXPECT_EQ(zip_names(dest), (Names{"Photos/x.jpg", "Photos/2024/y.jpg", "Photos/Empty/"}));

  // A marker content shows whether a later run overwrote the file.
  write_file(dest, "kept unless replaced");
  const ChildOutcome refused = cli({"zip-folder", dir_ / "Photos"});
  EXPECT_EQ(refused.exit_code, 1u);
  EXPECT_EQ(refused.err,
            "This archive already exists:\n" + dest + "\nUse --replace to replace it.\n");
  EXPECT_EQ(read_file(dest), "kept unless replaced");

  const ChildOutcome replaced = cli({"zip-folder", "--replace", dir_ / "Photos"});
  EXPECT_EQ(replaced.exit_code, 0u) << replaced.err;
  EXPECT_EQ(zip_names(dest).size(), 3u);

  // A file given where a folder is needed fails with exit 1 and the system's "Not a directory"
  // text.
  const ChildOutcome not_folder = cli({"zip-folder", dir_ / "a.txt"});
  EXPECT_EQ(not_folder.exit_code, 1u);
  EXPECT_EQ(not_folder.err, dir_ / "a.txt" + ": Not a directory\n");
}

TEST_F(CreationCliTest, PasswordsComeFromStandardInputOnlyAndReachTheEngines) {
  // Each engine writes the archive it is asked for, at the hidden name beside the destination.
  const std::string seven_zip = install("7z", {.writes = {{"", "archive"}}});
  const std::string rar = install("rar", {.writes = {{"", "archive"}}});
  const std::string source = dir_ / "a.txt";
  write_file(source, "a");
  struct Case {
    Args arguments;
    std::string engine;
    Args engine_arguments;
    std::string success;
    bool reads_password = true;
    std::string engine_input = "";  // what the engine gets on its standard input
  };
  // hidden_names_shown rewrites the staging name as "<staged>-" plus the destination's name. 7-Zip
  // gets a bare "-p" with the password on its input, and rar gets it inside "-hp" or "-p". Only
  // the first line, "pass word", is used. The switch is accepted before or after the operands.
  const std::vector<Case> cases = {
      // 7-Zip reads the password from its standard input, off every argument list.
      {{"create-7z", dir_ / "n.7z", source, "--password-stdin"},
       seven_zip,
       {"a", "-t7z", "-mx=7", "-p", "-mhe=on", dir_ / "<staged>-n.7z", source},
       "7Z created successfully:\n" + dir_ / "n.7z",
       true,
       "pass word\n"},
      {{"create-rar", "--password-stdin", dir_ / "n.rar", source},
       rar,
       {"a", "-ep1", "-hppass word", dir_ / "<staged>-n.rar", source},
       "RAR created successfully:\n" + dir_ / "n.rar"},
      {{"create-zip", dir_ / "n.zip", source, "--password-stdin"},
       rar,
       {"a", "-afzip", "-ep1", "-ppass word", dir_ / "<staged>-n.zip", source},
       "ZIP created successfully:\n" + dir_ / "n.zip"},
      {{"create-7z", dir_ / "n.7z", source},
       seven_zip,
       {"a", "-t7z", "-mx=7", dir_ / "<staged>-n.7z", source},
       "7Z created successfully:\n" + dir_ / "n.7z",
       false},
  };
  for (const Case& c : cases) {
    // Clearing both recordings makes each case see only its own engine call.
    std::filesystem::remove(c.engine + ".args");
    std::filesystem::remove(c.engine + ".stdin");
    const ChildOutcome run = cli(c.arguments, "pass word\nnot this line\n");
    EXPECT_EQ(run.exit_code, 0u) << c.arguments[0] << ": " << run.err;
    EXPECT_EQ(run.out, c.success + "\n");  // the password shows nowhere
    ASSERT_EQ(recorded_calls(c.engine).size(), 1u) << c.arguments[0];
    EXPECT_EQ(hidden_names_shown(recorded_calls(c.engine)[0]), c.engine_arguments)
        << c.arguments[0];
    EXPECT_EQ(recorded_input(c.engine), c.engine_input) << c.arguments[0];
    // Without --password-stdin the given input was not passed on, as the empty engine_input above
    // shows, so the empty-password checks are skipped.
    if (!c.reads_password) continue;

    // Cleared again so the check after the loop proves that no empty password started the engine.
    std::filesystem::remove(c.engine + ".args");
    // Empty input, a lone LF and a lone CR LF all leave an empty line once the line end is
    // dropped.
    for (const char* input : {"", "\n", "\r\n"}) {
      const ChildOutcome empty = cli(c.arguments, input);
      EXPECT_EQ(empty.exit_code, 1u) << c.arguments[0];
      EXPECT_EQ(empty.err, "Password cannot be empty.\n") << c.arguments[0];
    }
    EXPECT_EQ(recorded_calls(c.engine), std::vector<Args>{}) << c.arguments[0];
  }
}

TEST_F(CreationCliTest, CreateSevenZipNeedsSevenZip) {
  write_file(dir_ / "a.txt", "a");
  // This test installs no fake 7z, so PATH offers none.
  const ChildOutcome run = cli({"create-7z", dir_ / "n.7z", dir_ / "a.txt"});
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_EQ(run.err,
            "Install the free 7-Zip desktop program once to create 7Z archives. Ombrix will use it "
            "locally and offline.\n");
  // The refusal happens before any destination file is made.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "n.7z"));
}

TEST_F(CreationCliTest, CreationCommandsNeedADestinationAndASource) {
  // Each creation command needs at least one SOURCE after DEST; with DEST alone it exits with 2
  // and its own usage line.
  for (const char* command : {"create-zip", "create-tar-gz", "create-7z", "create-rar"}) {
    const ChildOutcome run = cli({command, dir_ / "only-a-destination"});
    EXPECT_EQ(run.exit_code, 2u) << command;
    EXPECT_NE(run.err.find(std::string("usage: ombrix-cli ") + command + " DEST SOURCE..."),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace ombrix::testing
