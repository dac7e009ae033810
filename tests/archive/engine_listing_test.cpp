/*
 * Tests how the listings printed by archive engines become MemberRow values, and how list_archive
 * finds an engine on the search path and runs it. The 7z output is read by its fixed columns, and
 * lines that lack those columns fall back to white-space fields. The rar output becomes one row
 * per non-blank line, taken whole and trimmed. FakeEngines writes fake engine scripts into a
 * private bin folder and makes that folder the whole PATH; the scripts record the argument lists
 * they get, so a test can check both the rows and the exact command line. The last test needs a
 * real 7z program, run through run_7z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/engine/engine_archive.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"
#include "archive/formats.h"
#include "base/failure.h"
#include "base/platform.h"
#include "tests/archive/member_row_printer.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TempDir;

// `7z l -ba` on a solid archive: the packed size shows only on the first member of a block.
constexpr const char* solid_listing =
    "2026-12-15 14:39:28 D....            0            0  src\n"
    "2026-12-15 14:39:28 D....            0            0  src/empty dir\n"
    "2026-12-15 14:39:28 ....A            2      3000197  README\n"
    "2026-12-15 14:39:28 ....A            6               src/b c.txt\n"
    "2026-12-15 14:39:28 ....A      3000000               src/big.bin\n"
    "2026-12-15 14:39:28 ....A            2               src/sub/n.txt\n";

// In a solid block only the first member shows a packed size, here 3000197 bytes for README, which
// shows as 2.9 MB. The rows after it get an empty packed text and no packed number. Types come
// from the attribute column and the extension: D gives Folder, a name with no extension gives
// File, and .txt gives TXT.
TEST(EngineListing, Reads7ZipsFixedColumns) {
  const std::vector<MemberRow> expected = {
      {"src", "0 B", "0 B", "Folder", 0, 0},
      {"src/empty dir", "0 B", "0 B", "Folder", 0, 0},
      {"README", "2 B", "2.9 MB", "File", 2, 3000197},
      {"src/b c.txt", "6 B", "", "TXT", 6},
      {"src/big.bin", "2.9 MB", "", "BIN", 3000000},
      {"src/sub/n.txt", "2 B", "", "TXT", 2},
  };
  // The listing text is parsed directly with the 7z parser, and no process runs.
  EXPECT_EQ(engine_listing_rows(SevenZip("7z"), solid_listing), expected);
}

TEST(EngineListing, TakesOddLinesOf7ZipByTheirFields) {
  struct Case {
    const char* label;
    const char* output;
    std::vector<MemberRow> rows;
  };
  const Case cases[] = {
      {"blank and white-space lines add nothing",
       "\n   \n\t\n2026-12-15 14:39:28 ....A           10           12  a.txt\n\n",
       {{"a.txt", "10 B", "12 B", "TXT"}}},
      {"a member without a date keeps its columns",
       "                    ....A           10           12  no date.txt\n",
       {{"no date.txt", "10 B", "12 B", "TXT"}}},
      {"a name with leading blanks keeps them",
       "2026-12-15 14:39:28 ....A           10           12    two blanks\n",
       {{"  two blanks", "10 B", "12 B", "File"}}},
      {"a short line of six or more fields gives the rest from the sixth",
       "a b c d e the name.txt\n",
       {{"the name.txt", "", "", "TXT"}}},
      {"inner white space of the name stays",
       "1 2 3 4 5 six  \t seven\n",
       {{"six  \t seven", "", "", "Folder"}}},
      {"a short line of five fields is the name whole",
       "  one two three four five.md  \n",
       {{"one two three four five.md", "", "", "MD"}}},
      {"a short line of one field", "README\r\n", {{"README", "", "", "Folder"}}},
      {"a long line without the columns' blanks goes by fields",
       "ERROR: something went wrong with the archive listing here ok\n",
       {{"the archive listing here ok", "", "", "Folder"}}},
  };
  // The rows are compared through texts_only, so the expected rows give only the name, the two
  // size texts and the type.
  for (const Case& c : cases) EXPECT_EQ(texts_only(engine_listing_rows(SevenZip("7z"), c.output)), c.rows) << c.label;
}

// Each non-blank line becomes one row named by the whole line, trimmed of surrounding white space
// and of the \r. This holds even for a line shaped like a 7z column line.
TEST(EngineListing, TakesEveryWinRarLineWhole) {
  const std::vector<MemberRow> expected = {
      {"docs/a long name of six or more words.txt", "", "", "TXT"},
      {"2026-12-15 14:39:28 ....A            6               src/b c.txt", "", "", "TXT"},
      {"README", "", "", "Folder"},
      {"notes", "", "", "Folder"},
  };
  EXPECT_EQ(engine_listing_rows(WinRar("rar"), "docs/a long name of six or more words.txt\n"
                                "2026-12-15 14:39:28 ....A            6               src/b c.txt\n"
                                "\n  \t \n"
                                "README\r\n"
                                "   notes   \n"),
            expected);
}

// Creates the folder and any missing parents, then returns the path unchanged so it can initialise
// a member in a constructor's list.
std::string new_folder(const std::string& path) {
  std::filesystem::create_directories(path);
  return path;
}

// Puts fake engines in a folder of their own and makes it the whole search path.
class FakeEngines {
 public:
  // bin_ is declared before path_, so the folder exists before PATH is pointed at it.
  explicit FakeEngines(const TempDir& dir) : bin_(new_folder(dir / "bin")), path_("PATH", bin_) {}
  // Returns the script's full path, which recorded_calls reads later to see how the engine was
  // called.
  std::string add(const std::string& name, const testing::FakeEngineScript& script) {
    const std::string engine = bin_ + "/" + name;
    testing::write_fake_engine(engine, script);
    return engine;
  }

 private:
  std::string bin_;
  testing::ScopedEnv path_;
};

// The fake 7z exits with 1 and its listing is still used. The archive path keeps its sub/.. and
// must reach the engine exactly as given.
TEST(EngineListing, Lists7ZipsOutputWithTheArchivePathAsGiven) {
  TempDir dir;
  FakeEngines engines(dir);
  const std::string seven_zip =
      engines.add("7z", {.out = solid_listing, .err = "", .exit_code = 1, .signal = 0});
  std::filesystem::create_directories(dir / "sub");
  const std::string archive = dir / "sub/../data.7z";
  testing::write_file(dir / "data.7z", "not an archive the program reads");

  const std::vector<MemberRow> rows = list_archive(archive);
  EXPECT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows.at(3), (MemberRow{"src/b c.txt", "6 B", "", "TXT", 6}));
  // The only call is l -ba followed by the path, with sub/.. not normalised.
  EXPECT_EQ(testing::recorded_calls(seven_zip),
            (std::vector<std::vector<std::string>>{{"l", "-ba", archive}}));
}

// There is no 7z on the path, so the rar engine lists, and "a b c d e f.txt" stays one name
// although it has six fields.
TEST(EngineListing, ListsWinRarsOutputWholeWhen7ZipIsMissing) {
  TempDir dir;
  FakeEngines engines(dir);
  const std::string rar = engines.add(
      "rar", {.out = "a b c d e f.txt\nREADME\n", .err = "", .exit_code = 0, .signal = 0});
  const std::string archive = dir / "data.rar";
  testing::write_file(archive, "Rar!\x1A\x07\x01 not much more");

  const std::vector<MemberRow> expected = {{"a b c d e f.txt", "", "", "TXT"},
                                           {"README", "", "", "Folder"}};
  EXPECT_EQ(list_archive(archive), expected);
  EXPECT_EQ(testing::recorded_calls(rar),
            (std::vector<std::vector<std::string>>{{"lb", "-c-", "-p-", archive}}));
}

// While bin is empty, no engine is found and the failure names both programs. After a 7z that
// exits with 2 is added, its message about not opening the file is replaced by a sentence that
// carries the archive path.
TEST(EngineListing, FailsWithTheRunnersText) {
  TempDir dir;
  FakeEngines engines(dir);
  const std::string archive = dir / "data.7z";
  testing::write_file(archive, "7z\xBC\xAF\x27\x1C");
  try {
    list_archive(archive);
    ADD_FAILURE() << "listed without an engine";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; "
              "Ombrix never connects to the internet.");
  }

  engines.add("7z", {.out = "",
                     .err = "ERROR: data.7z : Can not open the file as archive\n",
                     .exit_code = 2,
                     .signal = 0});
  try {
    list_archive(archive);
    ADD_FAILURE() << "a failed engine run listed";
  } catch (const Failure& failure) {
    // The engine's word for a file that is no archive becomes a sentence of ours.
    EXPECT_EQ(std::string(failure.what()),
              "Ombrix cannot read this file as an archive:\n" + archive);
  }
}

// Needs a real 7z program; -ms=on makes the archive solid. Only the folders' packed sizes are
// compared, and the rows are sorted by name, because the engine's order of members is not relied
// on.
TEST(EngineListing, ListsASolid7zArchiveThroughTheReal7Zip) {
  TempDir dir;
  testing::write_file(dir / "src/b c.txt", "hello\n");
  testing::write_file(dir / "src/sub/n.txt", "n\n");
  testing::write_file(dir / "src/notes.d/x y z.md", "# notes\n");
  testing::write_file(dir / "README", "x\n");
  std::filesystem::create_directories(dir / "src/empty dir");
  const std::string archive = dir / "solid.7z";
  testing::run_7z({"a", "-ms=on", archive, dir / "src", dir / "README"});

  std::vector<MemberRow> rows = list_archive(archive);
  // Which member of the solid block shows the packed size is 7-Zip's affair.
  for (MemberRow& row : rows) {
    if (row.type != "Folder") row.packed.clear();
  }
  // The expected list is already in name order, so only the listed rows need sorting.
  std::sort(rows.begin(), rows.end(),
            [](const MemberRow& a, const MemberRow& b) { return a.name < b.name; });
  std::vector<MemberRow> expected = {
      {"README", "2 B", "", "File"},           {"src", "0 B", "0 B", "Folder"},
      {"src/b c.txt", "6 B", "", "TXT"},       {"src/empty dir", "0 B", "0 B", "Folder"},
      {"src/notes.d", "0 B", "0 B", "Folder"}, {"src/notes.d/x y z.md", "8 B", "", "MD"},
      {"src/sub", "0 B", "0 B", "Folder"},     {"src/sub/n.txt", "2 B", "", "TXT"},
  };
  // 7-Zip names members with the separator of the system it runs on.
  for (MemberRow& row : expected)
    std::replace(row.name.begin(), row.name.end(), '/', path_separator(this_platform));
  EXPECT_EQ(texts_only(rows), expected);
}

}  // namespace
}  // namespace ombrix
