#include <gtest/gtest.h>

#include "archive/formats.h"
#include "base/failure.h"
#include "tests/archive/member_row_printer.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::TarCompression;
using testing::TempDir;

TEST(TarListing, ListsFoldersWithoutTheirSlashInEveryCompression) {
  TempDir dir;
  struct Case {
    const char* file_name;
    TarCompression compression;
  };
  const Case cases[] = {
      {"plain.tar", TarCompression::none},  {"a.tar.gz", TarCompression::gzip},
      {"a.tar.bz2", TarCompression::bzip2}, {"a.tar.xz", TarCompression::xz},
      {"a.tar.zst", TarCompression::zstd},  {"gzip_named.tar", TarCompression::gzip},
  };
  const std::vector<MemberRow> expected = {
      {"docs", "0 B", "", "Folder", 0},         {"docs/readme.md", "1.5 KB", "", "MD", 1536},
      {"docs/notes.d", "0 B", "", "Folder", 0}, {"Makefile", "5 B", "", "File", 5},
      {"café/naïve.txt", "3 B", "", "TXT", 3},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    testing::write_tar(path,
                       {{.name = "docs/"},
                        {.name = "docs/readme.md", .content = std::string(1536, 'r')},
                        {.name = "docs/notes.d/"},
                        {.name = "Makefile", .content = "all:\n"},
                        {.name = "café/naïve.txt", .content = "abc"}},
                       c.compression);
    EXPECT_EQ(list_archive(path), expected) << c.file_name;
  }
}

TEST(TarListing, ListsNothingForAnEmptyArchive) {
  TempDir dir;
  const std::string zeros = dir / "zeros.bin";
  testing::write_file(zeros, std::string(512, '\0'));
  EXPECT_TRUE(list_archive(zeros).empty());

  const std::string empty_gz = dir / "empty.tar.gz";
  testing::write_tar(empty_gz, {}, TarCompression::gzip);
  EXPECT_TRUE(list_archive(empty_gz).empty());
}

// A plain ustar header (no pax record) holds the name's bytes as they came: UTF-8 stays, and
// bytes that are not UTF-8 become U+FFFD, or on Windows, where libarchive reads them as
// Latin-1, the Latin-1 characters.
TEST(TarListing, ReplacesBytesThatAreNotUtf8) {
  TempDir dir;
  struct Case {
    std::string stored;
    std::string listed;
  };
  const Case cases[] = {
      {"caf\xE9.txt", this_platform == Platform::windows ? "caf\u00E9.txt" : "caf\uFFFD.txt"},
      {"caf\xC3\xA9.txt", "caf\u00E9.txt"}};
  for (const Case& c : cases) {
    const std::string path = dir / "plain.tar";
    testing::write_file(path, testing::raw_tar_with_name(c.stored, "x"));
    EXPECT_EQ(texts_only(list_archive(path)),
              (std::vector<MemberRow>{{c.listed, "1 B", "", "TXT"}}))
        << c.listed;
  }
}

// A pax "path" record: its length in decimal counts the whole record, the digits included.
std::string pax_path_record(const std::string& name) {
  const std::string body = " path=" + name + "\n";
  std::size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

// A name outside ASCII goes into a pax record as UTF-8 and lists as it was written, whether or
// not the system's own character set could hold it.
TEST(TarListing, TakesPaxNamesAsTheyWereWritten) {
  TempDir dir;
  std::vector<std::string> names = {
      "caf\u00E9.txt",           // each character a Latin-1 one
      "\u65E5\u672C\u8A9E.txt",  // beyond Latin-1
  };
  // Latin-1 characters whose Latin-1 bytes are UTF-8 ("\u00E9"): on Windows libarchive gives
  // this name the very form a plain header holding "\u00E9.txt" has, so it reads as that there.
  if (this_platform != Platform::windows) names.push_back("\u00C3\u00A9.txt");
  for (const std::string& name : names) {
    const std::string path = dir / "pax.tar";
    testing::write_file(path, testing::raw_tar_member("PaxHeader/x", pax_path_record(name), 'x') +
                                  testing::raw_tar_with_name("x", "x"));
    EXPECT_EQ(texts_only(list_archive(path)), (std::vector<MemberRow>{{name, "1 B", "", "TXT"}}))
        << name;
  }
}

TEST(TarListing, FailsWithTheReadersTextWhenTheHeadersCannotAllBeRead) {
  TempDir dir;
  struct Case {
    const char* file_name;
    TarCompression compression;
    const char* text;
  };
  const Case cases[] = {
      {"cut.tar.gz", TarCompression::gzip, "Unexpected end of gzip data."},
      {"cut.tar.xz", TarCompression::xz,
       "Truncated input file (needed 200192 bytes, only 0 available)"},
      {"cut.tar", TarCompression::none,
       "Truncated input file (needed 200192 bytes, only 0 available)"},
  };
  for (const Case& c : cases) {
    const std::string whole = dir / "whole";
    testing::write_tar(whole,
                       {{.name = "a.bin", .content = testing::incompressible(200000)},
                        {.name = "b.bin", .content = testing::incompressible(200000)}},
                       c.compression);
    const std::string bytes = testing::read_file(whole);
    const std::string cut = dir / c.file_name;
    testing::write_file(cut, bytes.substr(0, bytes.size() / 2));
    try {
      list_archive(cut);
      ADD_FAILURE() << c.file_name << " listed";
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.text) << c.file_name;
    }
  }
}

}  // namespace
}  // namespace ombrix
