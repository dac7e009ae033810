// Single .gz, .bz2 and .xz files: decompressed whole into one file beside the others.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/stream/single_stream_extract.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// The last suffix is dropped whatever its case, so NOTES.XZ gives NOTES. An old file at the output
// name is replaced, and nothing else appears in out.
TEST(SingleStreamExtraction, EachCompressionUnderItsListedName) {
  struct Case {
    std::string file;
    TarCompression compression;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"report.csv.gz", TarCompression::gzip, "report.csv"},
      {"data.bz2", TarCompression::bzip2, "data"},
      {"NOTES.XZ", TarCompression::xz, "NOTES"},
      {".gz", TarCompression::gzip, ".gz"},  // a name of dots only stays whole
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The file name is added to the content, so each case's content differs.
    const std::string content = "a,b\n1,2\n" + c.file;
    write_compressed(dir / c.file, content, c.compression);
    write_file(dir / ("out/" + c.output), "old");
    EXPECT_EQ(failure_text([&] { extract_single_stream({dir / c.file, dir / "out"}, JobControl::unwatched()); }), "");
    EXPECT_EQ(read_file(dir / ("out/" + c.output)), content) << c.file;
    EXPECT_EQ(tree_of(dir / "out").size(), 1u) << c.file;
  }
}

// Each damaged stream fails with its own message, and the old report.csv keeps its content.
TEST(SingleStreamExtraction, ADamagedStreamLeavesTheOldFileAlone) {
  TempDir dir;
  std::string text;
  // 2000 lines of numbers make the stream long enough that cutting it in half ends inside the
  // compressed data.
  for (int i = 0; i < 2000; ++i) text += std::to_string(i * 7919) + "\n";
  write_compressed(dir / "report.csv.gz", text, TarCompression::gzip);
  const std::string sound = read_file(dir / "report.csv.gz");
  std::string flipped = sound;
  flipped[flipped.size() - 6] = static_cast<char>(~flipped[flipped.size() - 6]);  // the CRC
  write_file(dir / "out/report.csv", "old");
  struct Case {
    std::string bytes;
    std::string failure;
  };
  for (const Case& c : {Case{sound.substr(0, sound.size() / 2), "Unexpected end of gzip data."},
                        Case{flipped, "incorrect data check"}}) {
    write_file(dir / "report.csv.gz", c.bytes);
    EXPECT_EQ(failure_text([&] { extract_single_stream({dir / "report.csv.gz", dir / "out"}, JobControl::unwatched()); }),
              c.failure);
    EXPECT_EQ(tree_of(dir / "out"),
              (std::map<std::string, std::string>{{"report.csv", "file: old"}}));
  }
}

// A file named only ".gz" keeps that name as its output, so extracting it into its own folder
// would write over it. The folder is refused whether it is given directly, through x/.., or
// through a symbolic link, and the archive's bytes stay the same.
TEST(SingleStreamExtraction, AFileNamedOnlyBySuffixIsNotExtractedOverItself) {
  TempDir dir;
  write_compressed(dir / ".gz", "inside", TarCompression::gzip);
  const std::string archive = read_file(dir / ".gz");
  std::vector<std::string> destinations = {dir.path().string(), dir / "x/.."};
#ifndef _WIN32  // symbolic links as POSIX systems make them
  fs::create_directory_symlink(dir.path(), dir / "same");
  destinations.push_back(dir / "same");
#endif
  for (const std::string& dest : destinations) {
    EXPECT_EQ(failure_text([&] { extract_single_stream({dir / ".gz", dest}, JobControl::unwatched()); }),
              "The output file would replace the archive itself; choose another folder.")
        << dest;
    EXPECT_EQ(read_file(dir / ".gz"), archive);
  }
}

}  // namespace
}  // namespace ombrix::testing
