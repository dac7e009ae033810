// The extraction job: the archive's kind picks the extractor; engines get their argument lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/jobs.h"
#include "base/platform.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/failure_text.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::optional<std::vector<std::string>>;

// A zip, a tar.gz and a single gzip stream are all extracted without an engine. The gzip stream is
// written by write_compressed, so it is not a tar.
TEST(ExtractionJob, EveryKindOfTheProgramsOwnAndTheSuccessText) {
  TempDir dir;
  write_zip(dir / "a.zip", {{"docs/", ""}, {"docs/z.txt", "zip"}, {"other.txt", "x"}});
  write_tar(dir / "a.tar.gz", {{"docs/t.txt", "tar"}, {"other.txt", "x"}}, TarCompression::gzip);
  write_compressed(dir / "report.csv.gz", "csv", TarCompression::gzip);
  struct Case {
    std::string archive;
    Names names;
    std::map<std::string, std::string> tree;
  };
  const std::vector<Case> cases = {
      {"a.zip",
       std::vector<std::string>{"docs/z.txt"},
       {{"docs", "folder"}, {"docs/z.txt", "file: zip"}}},
      {"a.tar.gz",
       std::vector<std::string>{"docs/t.txt"},
       {{"docs", "folder"}, {"docs/t.txt", "file: tar"}}},
      // One stream is always extracted whole, whatever was selected.
      {"report.csv.gz", std::vector<std::string>{"something else"}, {{"report.csv", "file: csv"}}},
  };
  for (const Case& c : cases) {
    // out is made again for each case, so the tree compared holds only that case's output.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    // D is reported as it was given, trailing separator included.
    EXPECT_EQ(jobs::extract({dir / c.archive, dir / "out/", c.names, std::nullopt}),
              "Extracted successfully to:\n" + dir / "out/");
    EXPECT_EQ(tree_of(dir / "out"), c.tree) << c.archive;
  }
}

// Each case leaves only one fake engine on the PATH. The .7z file then goes to whichever engine is
// present, with or without chosen names.
TEST(ExtractionJob, OtherArchivesGoToTheEngineWithBothArgumentLists) {
  TempDir dir;
  TempDir bin;
  write_file(dir / "a.7z", "given to the engine");
  // PATH is only the empty bin folder, so only the fake engines written below can be found.
  ScopedEnv path("PATH", bin.path().string());
  struct Case {
    std::string engine;
    Names names;
    std::vector<std::string> args;
  };
  const std::string archive = dir / "a.7z";
  const std::string dest = dir / "out";
  const std::string separator(1, path_separator(this_platform));  // ends WinRAR's destination
  // The engine writes into a hidden folder inside D, whose files then move into place.
  const std::string staging = dest + separator + "<staging>";
  const std::vector<Case> cases = {
      {"7z", std::nullopt, {"x", "-y", "-o" + staging, "--", archive}},
      {"7z",
       std::vector<std::string>{"b c.txt", "docs"},
       {"x", "-y", "-o" + staging, "--", archive, "b c.txt", "docs"}},
      {"rar", std::nullopt, {"x", "-o+", "-p-", "--", archive, staging + separator}},
      {"rar",
       std::vector<std::string>{"b c.txt"},
       {"x", "-o+", "-p-", "--", archive, "b c.txt", staging + separator}},
  };
  for (const Case& c : cases) {
    for (const char* engine : {"7z", "rar"}) {
      // Both engines and their .args records are removed, so the case's engine runs alone and its
      // recorded calls start empty.
      fs::remove(program_path(bin / engine));
      fs::remove(bin / engine + ".args");
    }
    write_fake_engine(bin / c.engine, {.out = "", .err = "", .exit_code = 1});  // 1 succeeds
    EXPECT_EQ(jobs::extract({archive, dest, c.names, std::nullopt}),
              "Extracted successfully to:\n" + dest);
    const auto calls = recorded_calls(bin / c.engine);
    ASSERT_EQ(calls.size(), 1u);
    // The comparison goes through hidden_names_shown, which must match the <staging> form built
    // above.
    EXPECT_EQ(hidden_names_shown(calls[0]), c.args);
    // The fake engine writes nothing, so D is empty only when the staging folder was removed after
    // the run.
    EXPECT_EQ(tree_of(dest), (std::map<std::string, std::string>{})) << "the hidden folder went";
  }

  // Only rar is present now. It exits with 2, and its stderr, trimmed of the blanks around it,
  // becomes the whole failure text.
  write_fake_engine(bin / "rar", {.out = "", .err = "  cannot open a.7z \n", .exit_code = 2});
  EXPECT_EQ(failure_text([&] { jobs::extract({archive, dest, std::nullopt, std::nullopt}); }),
            "cannot open a.7z");
}

// Needs a real 7z program. It runs in dir/src, so the members are named docs/a.txt and b c.txt.
// The old out/b c.txt must be replaced, and choosing only b c.txt must extract that file alone.
TEST(ExtractionJob, TheRealSevenZipExtractsA7zArchive) {
  TempDir dir;
  write_file(dir / "src/docs/a.txt", "alpha");
  write_file(dir / "src/b c.txt", "beta");
  run_7z({"a", "-t7z", "../a.7z", "docs", "b c.txt"}, dir / "src");
  fs::create_directory(dir / "out");
  write_file(dir / "out/b c.txt", "old");

  EXPECT_EQ(jobs::extract({dir / "a.7z", dir / "out", std::nullopt, std::nullopt}),
            "Extracted successfully to:\n" + dir / "out");
  EXPECT_EQ(read_file(dir / "out/docs/a.txt"), "alpha");
  EXPECT_EQ(read_file(dir / "out/b c.txt"), "beta");

  fs::remove_all(dir / "out");
  EXPECT_EQ(
      jobs::extract({dir / "a.7z", dir / "out", std::vector<std::string>{"b c.txt"}, std::nullopt}),
      "Extracted successfully to:\n" + dir / "out");
  EXPECT_EQ(tree_of(dir / "out"), (std::map<std::string, std::string>{{"b c.txt", "file: beta"}}));
}

}  // namespace
}  // namespace ombrix::testing
