/*
 * Checks the single-stream reader: how a compressed file's one member is named from the file name,
 * which endings count, the one row a listing gives, the decompressed bytes a read hands over and
 * the exact text of each refusal. Each case writes its bytes into a temporary folder and compares
 * against fixed expectations. The compressed() helper returns bytes rather than a file, so a case
 * can join streams or add junk to them before they are stored.
 */
#include "archive/stream/single_stream_reader.h"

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

// The bytes of `content` compressed as one stream.
std::string compressed(const std::string& label, const std::string& content,
                       TarCompression compression) {
  // The bytes are read back before dir goes out of scope.
  TempDir dir;
  const std::string path = dir / label;
  testing::write_compressed(path, content, compression);
  return testing::read_file(path);
}

std::string gzip_of(const std::string& content) {
  return compressed("stream.gz", content, TarCompression::gzip);
}

TEST(SingleStream, NamesItsMemberAfterTheFile) {
  struct Case {
    const char* path;
    const char* member;
  };
  const Case cases[] = {
      {"/data/report.csv.gz", "report.csv"},
      {"NOTES.GZ", "NOTES"},
      {"dir.d/archive.tar.Bz2", "archive.tar"},
      {"a.b/c.xz", "c"},
      {"/data/.gz", ".gz"},    // nothing would be left
      {"/data/..gz", "..gz"},  // only dots would be left
      {".hidden.gz", ".hidden"},
      {"relative.xz", "relative"},
  };
  for (const Case& c : cases) EXPECT_EQ(single_stream_member_name(c.path), c.member) << c.path;
}

TEST(SingleStream, RecognisesTheEndingsWhateverTheirCase) {
  struct Case {
    const char* path;
    bool single_stream;
  };
  // ".gz" counts as a single stream even though its member keeps the whole name; endings such as
  // ".tgz" and ".zst" are not handled here.
  const Case cases[] = {
      {"a.gz", true},    {"a.GZ", true},   {"a.bz2", true}, {"a.BZ2", true},
      {"a.xz", true},    {"a.Xz", true},   {".gz", true},   {"a.tgz", false},
      {"a.gz.1", false}, {"a.zst", false}, {"agz", false},  {"a.z", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_single_stream_name(c.path), c.single_stream) << c.path;
}

TEST(SingleStream, ListsOneRowFromTheNameAlone) {
  TempDir dir;
  struct Case {
    const char* file_name;
    MemberRow row;
  };
  // The type column comes from the member name's suffix, so "NOTES" with none shows "File"; the
  // size and date fields stay empty.
  const Case cases[] = {
      {"notes.txt.gz", {"notes.txt", "", "", "TXT"}},
      {"NOTES.GZ", {"NOTES", "", "", "File"}},
      {"table.csv.xz", {"table.csv", "", "", "CSV"}},
      {".bz2", {".bz2", "", "", "File"}},  // leading dots start no suffix
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    // Every case stores gzip data, even the ".xz" one, and still lists: the row comes from the
    // name without reading the data.
    testing::write_compressed(path, "plain text, no TAR\n", TarCompression::gzip);
    EXPECT_EQ(list_archive(path), std::vector<MemberRow>{c.row}) << c.file_name;
  }
}

TEST(SingleStream, OpensTheDecompressedData) {
  TempDir dir;
  struct Case {
    const char* file_name;
    std::string stored;
    std::string content;
  };
  // 3 << 20 is 3,145,728 bytes. A zero-byte .gz reads as empty, while an empty .xz below is
  // refused; two joined gzip streams read as one text, and the three zero bytes after them are
  // accepted, unlike the junk in trailing_garbage.gz.
  const Case cases[] = {
      {"a.gz", gzip_of("gzip content\n"), "gzip content\n"},
      {"big.gz", gzip_of(std::string(3 << 20, 'g')), std::string(3 << 20, 'g')},
      {"empty_stream.gz", gzip_of(""), ""},
      {"zero_bytes.gz", "", ""},
      {"members.gz", gzip_of("first, ") + gzip_of("second") + std::string(3, '\0'),
       "first, second"},
      {"b.BZ2", compressed("b", std::string(3 << 20, 'b'), TarCompression::bzip2),
       std::string(3 << 20, 'b')},
      {"c.xz", compressed("c", "xz content\n", TarCompression::xz), "xz content\n"},
      {"empty_stream.xz", compressed("e", "", TarCompression::xz), ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    testing::write_file(path, c.stored);
    std::string data;
    // read hands the data over in pieces; joining them gives the whole content.
    SingleStream(path).read([&](std::string_view piece) { data += piece; });
    EXPECT_EQ(data, c.content) << c.file_name;
  }
}

TEST(SingleStream, RefusesDataThatIsNotTheNamedCompression) {
  TempDir dir;
  struct Case {
    const char* file_name;
    std::string content;
    const char* text;
  };
  const Case cases[] = {
      {"plain.gz", "plain text\n", "incorrect header check"},
      {"trailing_garbage.gz", gzip_of("data") + "garbage", "incorrect header check"},
      {"header_only.gz", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10),
       "Unexpected end of gzip data."},
      {"plain.bz2", "plain text\n", "The file is not in bzip2 format."},
      {"plain.xz", "plain text\n", "The file is not in xz format."},
      {"empty.xz", "", "The file is not in xz format."},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    testing::write_file(path, c.content);
    try {
      SingleStream(path).read([](std::string_view) {});
      // Reached only when read throws nothing.
      ADD_FAILURE() << c.file_name << " read";
    } catch (const Failure& failure) {
      // The Failure's text must match the decompressor's message word for word.
      EXPECT_EQ(std::string(failure.what()), c.text) << c.file_name;
    }
  }
}

}  // namespace
}  // namespace ombrix
