/*
 * Tests how ZIP archives are listed by list_archive and checked for encryption by
 * zip_has_encrypted_entry. Archives come from the write_zip fixture when a normal writer suffices,
 * or from raw_zip for odd names, damaged records and prefixed files. list_bytes writes such bytes
 * to a temporary file and lists it. Rows are compared either whole or, after texts_only, against
 * rows given only their first four fields.
 */
#include <gtest/gtest.h>

#include "archive/formats.h"
#include "archive/zip/zip_reader.h"
#include "base/failure.h"
#include "tests/archive/member_row_printer.h"
#include "tests/archive/zip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix {
namespace {

using testing::RawZipEntry;
using testing::TempDir;

// Bit 11 of the general-purpose flag, 2048; the cases below expect names with it read as UTF-8 and
// names without it read as code page 437.
constexpr std::uint16_t utf8_flag = 1 << 11;

// Callers reuse one file name in a directory, so each call replaces the previous archive before
// listing.
std::vector<MemberRow> list_bytes(const TempDir& dir, const std::string& file_name,
                                  const std::string& bytes) {
  const std::string path = dir / file_name;
  testing::write_file(path, bytes);
  return list_archive(path);
}

TEST(ZipListing, GivesOneRowPerEntryInCentralDirectoryOrder) {
  TempDir dir;
  const std::string path = dir / "sample.rar";  // a ZIP by content whatever its name
  testing::write_zip(
      path, {
                {.name = "docs/", .content = ""},
                {.name = "docs/readme.md", .content = std::string(1536, 'r'), .stored = true},
                {.name = "Makefile", .content = "all:\n", .stored = true},
                {.name = ".profile", .content = "", .stored = true},
                {.name = "b.txt", .content = "same name", .stored = true},
                {.name = "a.txt", .content = "z", .stored = true},
            });
  // Rows keep the written order, b.txt before a.txt. A trailing slash makes a Folder. A name with
  // an extension gets that extension in capitals as its type, and ".profile" counts as having
  // none. 1536 bytes shows as 1536 / 1024 = "1.5 KB".
  const std::vector<MemberRow> expected = {
      {"docs/", "0 B", "0 B", "Folder", 0, 0},
      {"docs/readme.md", "1.5 KB", "1.5 KB", "MD", 1536, 1536},
      {"Makefile", "5 B", "5 B", "File", 5, 5},
      {".profile", "0 B", "0 B", "File", 0, 0},
      {"b.txt", "9 B", "9 B", "TXT", 9, 9},
      {"a.txt", "1 B", "1 B", "TXT", 1, 1},
  };
  EXPECT_EQ(list_archive(path), expected);
}

TEST(ZipListing, ShowsTheCompressedSizeOfADeflatedEntry) {
  TempDir dir;
  const std::string path = dir / "deflated.zip";
  // 1 << 20 zero bytes is 1048576, shown as "1.0 MB"; without `stored` the entry is compressed,
  // and only the packed size's unit is checked.
  testing::write_zip(path, {{.name = "zeros.bin", .content = std::string(1 << 20, '\0')}});
  const std::vector<MemberRow> rows = list_archive(path);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].size, "1.0 MB");
  EXPECT_TRUE(rows[0].packed.ends_with(" B") || rows[0].packed.ends_with(" KB")) << rows[0].packed;
}

TEST(ZipListing, DecodesAndCleansEntryNames) {
  TempDir dir;
  struct Case {
    const char* label;
    RawZipEntry entry;
    MemberRow row;
  };
  // In the NUL cases the type falls back to File whenever the cut removes the extension. In the
  // code page 437 NUL case the two bytes before the NUL become two characters, the first of them
  // taking two UTF-8 bytes.
  const Case cases[] = {
      {"code page 437 without the UTF-8 flag",
       {.name = "\x81"
                "ber.txt",
        .data = "u"},
       {"über.txt", "1 B", "1 B", "TXT"}},
      {"UTF-8 bytes without the flag are still code page 437",
       {.name = "\xC3\xBC.txt", .data = "u"},
       {"├╝.txt", "1 B", "1 B", "TXT"}},
      {"UTF-8 with the flag",
       {.name = "über.txt", .data = "u", .flags = utf8_flag},
       {"über.txt", "1 B", "1 B", "TXT"}},
      {"a Unicode Path field whose CRC matches replaces the name",
       {.name = "ueber.txt",
        .data = "u",
        .extra = testing::unicode_path_field("ueber.txt", "über.txt")},
       {"über.txt", "1 B", "1 B", "TXT"}},
      {"a Unicode Path field with a stale CRC is ignored",
       {.name = "ueber.txt",
        .data = "u",
        .extra = testing::unicode_path_field("other.txt", "über.txt")},
       {"ueber.txt", "1 B", "1 B", "TXT"}},
      {"a NUL cuts the name",
       {.name = std::string("abc\0def.txt", 11), .data = "u"},
       {"abc", "1 B", "1 B", "File"}},
      {"a NUL cuts a code page 437 name after as many characters as bytes",
       {.name = std::string("\x81"
                            "b\0c.txt",
                            8),
        .data = "u"},
       {"üb", "1 B", "1 B", "File"}},
      {"a NUL cuts a UTF-8 name",
       {.name = std::string("über.txt\0.exe", 14), .data = "u", .flags = utf8_flag},
       {"über.txt", "1 B", "1 B", "TXT"}},
      {"backslashes become slashes",
       {.name = "dir\\sub\\file.txt", .data = "u"},
       {"dir/sub/file.txt", "1 B", "1 B", "TXT"}},
      {"a backslash at the end makes a folder",
       {.name = "dir\\sub\\", .data = ""},
       {"dir/sub/", "0 B", "0 B", "Folder"}},
  };
  // Every case rewrites names.zip with a one-entry archive and expects exactly one row.
  for (const Case& c : cases) {
    EXPECT_EQ(texts_only(list_bytes(dir, "names.zip", testing::raw_zip({c.entry}))),
              std::vector<MemberRow>{c.row})
        << c.label;
  }
}

TEST(ZipListing, ListsDuplicateNames) {
  TempDir dir;
  // Both entries share a name and are expected to survive as two rows, in order.
  const std::vector<MemberRow> rows = list_bytes(
      dir, "twice.zip",
      testing::raw_zip({{.name = "same.txt", .data = "1"}, {.name = "same.txt", .data = "22"}}));
  const std::vector<MemberRow> expected = {{"same.txt", "1 B", "1 B", "TXT"},
                                           {"same.txt", "2 B", "2 B", "TXT"}};
  EXPECT_EQ(texts_only(rows), expected);
}

TEST(ZipListing, ReadsPastASelfExtractorStubAndAnArchiveComment) {
  TempDir dir;
  std::string zip = testing::raw_zip({{.name = "inside.txt", .data = "hello"}});
  // The end record's last two bytes are the comment length; setting the low byte to 7 declares
  // exactly the seven bytes of "comment" appended next.
  zip[zip.size() - 2] = 7;
  zip += "comment";
  const std::vector<MemberRow> rows =
      list_bytes(dir, "setup.exe", "MZ" + std::string(5000, '\x90') + zip);
  EXPECT_EQ(texts_only(rows), (std::vector<MemberRow>{{"inside.txt", "5 B", "5 B", "TXT"}}));
}

TEST(ZipListing, ListsNothingForAnEmptyArchive) {
  TempDir dir;
  // raw_zip({}) is only the 22-byte end record; with or without a stub prefix the listing is
  // expected to be empty rather than a failure.
  EXPECT_TRUE(list_bytes(dir, "empty.zip", testing::raw_zip({})).empty());
  EXPECT_TRUE(list_bytes(dir, "stub.exe", "MZ stub" + testing::raw_zip({})).empty());
}

TEST(ZipListing, ListsEveryEntryOfAZip64Archive) {
  TempDir dir;
  const std::string path = dir / "many.zip";
  std::vector<testing::ZipEntry> entries;
  // 70000 entries exceed 65535, the most the end record's 16-bit count can hold, so listing them
  // all needs the Zip64 form named by the test.
  for (int i = 0; i < 70000; ++i) {
    entries.push_back({.name = "f" + std::to_string(i) + ".txt", .content = "", .stored = true});
  }
  testing::write_zip(path, entries);
  const std::vector<MemberRow> rows = list_archive(path);
  ASSERT_EQ(rows.size(), 70000u);
  EXPECT_EQ(texts_only({rows.back()}), (std::vector<MemberRow>{{"f69999.txt", "0 B", "0 B", "TXT"}}));
}

TEST(ZipListing, FailsWithTheReadersTextForADamagedDirectory) {
  TempDir dir;
  std::string zip =
      testing::raw_zip({{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "beta"}});
  // The second central entry loses its signature; the first still marks the file as a ZIP.
  const std::size_t second = zip.find("PK\1\2", zip.find("PK\1\2") + 1);
  // Index + 3 is the fourth signature byte, so "PK\1\2" becomes "PK\1" followed by 9 and the
  // second record is no longer recognised.
  zip[second + 3] = 9;
  try {
    list_bytes(dir, "damaged.zip", zip);
    // Reached only if listing did not throw; the expected text is the reader's own message.
    ADD_FAILURE() << "a damaged central directory listed";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Not a zip archive");
  }
}

TEST(ZipEncryptionCheck, LooksAtTheChosenEntriesOnly) {
  TempDir dir;
  const std::string path = dir / "mixed.zip";
  // Bit 0 is the encryption flag of the general-purpose field; strong.txt also sets bit 6 (64).
  // The backslash name is stored raw but listed with a slash.
  testing::write_file(path, testing::raw_zip({
                                {.name = "plain.txt", .data = "p"},
                                {.name = "dir\\secret.txt", .data = "s", .flags = 1},
                                {.name = "strong.txt", .data = "s", .flags = 1 | 64},
                            }));
  struct Case {
    std::optional<std::vector<std::string>> names;
    bool encrypted;
  };
  // A null list checks every entry. Names match the listed form, so the raw backslash name misses.
  // Unknown names and an empty list give false rather than failing.
  const Case cases[] = {
      {std::nullopt, true},
      {std::vector<std::string>{"plain.txt"}, false},
      {std::vector<std::string>{"plain.txt", "dir/secret.txt"}, true},  // the name as listed
      {std::vector<std::string>{"dir\\secret.txt"}, false},
      {std::vector<std::string>{"strong.txt"}, true},
      {std::vector<std::string>{"missing.txt"}, false},
      {std::vector<std::string>{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zip_has_encrypted_entry(path, c.names), c.encrypted)
        << (c.names ? c.names->size() : 99);
  }
}

TEST(ZipEncryptionCheck, FindsNothingInAPlainArchiveAndFailsOnANonZip) {
  TempDir dir;
  const std::string plain = dir / "plain.zip";
  testing::write_zip(plain, {{.name = "a.txt", .content = "a"}});
  EXPECT_FALSE(zip_has_encrypted_entry(plain, std::nullopt));

  const std::string text = dir / "text.zip";
  testing::write_file(text, "no archive here");
  // A file that is not a ZIP throws, unlike a list naming nothing that exists.
  EXPECT_THROW(zip_has_encrypted_entry(text, std::nullopt), Failure);
}

}  // namespace
}  // namespace ombrix
