/*
 * Checks how archive_kind sorts a file into one of four kinds: ZIP, TAR (compressed or not), a
 * single compressed stream, or one left to an external engine. Each case builds its file on disk
 * with the ZIP, TAR or compression writers, or from raw bytes shaped by the helpers here. Results
 * are compared as kind names, so a failure prints a readable word. The cases show that content
 * decides before the file name, and the name matters only when the content is not recognised. A
 * file that cannot be opened must throw Failure carrying the path and the system's error text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive/formats.h"
#include "base/failure.h"
#include "tests/archive/tar_fixture.h"
#include "tests/archive/zip_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix {
namespace {

using testing::TarCompression;
using testing::TempDir;

// Turns the kind into text for EXPECT_STREQ; the final return covers values outside the four
// cases.
const char* kind_name(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::zip:
      return "zip";
    case ArchiveKind::tar:
      return "tar";
    case ArchiveKind::single_stream:
      return "single stream";
    case ArchiveKind::engine:
      return "engine";
  }
  return "?";
}

// Writes the ZIP through the real writer and reads its bytes back, so cases can write the same
// bytes under other names or wrapped in other bytes.
std::string sample_zip(const TempDir& dir) {
  const std::string path = dir / "sample.zip";
  testing::write_zip(
      path, {{.name = "docs/", .content = ""}, {.name = "docs/a.txt", .content = "alpha"}});
  return testing::read_file(path);
}

// A ZIP whose central directory has lost the signature of its first entry.
std::string zip_with_bad_directory() {
  std::string bytes = testing::raw_zip({{.name = "a.txt", .data = "alpha"}});
  // find locates the first central-directory signature, which belongs to the first entry; its
  // third byte is then overwritten so the signature no longer matches.
  const std::size_t central = bytes.find("PK\1\2");
  bytes[central + 2] = 9;
  return bytes;
}

std::string with_comment(std::string zip, const std::string& comment) {
  // The last two bytes of the end record hold the comment length, and a writer-made ZIP has no
  // comment. Only the low byte is set, so this fits comments under 256 bytes, such as the 18-byte
  // one used below.
  zip[zip.size() - 2] = static_cast<char>(comment.size());
  return zip + comment;
}

TEST(ArchiveKind, DecidesByContentFirstThenByName) {
  TempDir dir;
  struct Case {
    const char* file_name;
    std::function<void(const std::string&)> make;
    ArchiveKind kind;
  };
  const std::string zip = sample_zip(dir);
  auto bytes = [](std::string content) {
    return [content](const std::string& path) { testing::write_file(path, content); };
  };
  auto tar = [](TarCompression compression) {
    return [compression](const std::string& path) {
      testing::write_tar(path, {{.name = "d/"}, {.name = "d/x.txt", .content = "x"}}, compression);
    };
  };
  auto stream_of = [](std::string content, TarCompression compression) {
    return [content, compression](const std::string& path) {
      testing::write_compressed(path, content, compression);
    };
  };
  auto stream = [](TarCompression compression) {
    return [compression](const std::string& path) {
      testing::write_compressed(path, "plain text\n", compression);
    };
  };
  // A plain TAR whose last member is a ZIP (a .jar): the ZIP's end record lies inside the TAR's
  // data, followed by the TAR's padding and end blocks.
  auto tar_ending_in_zip = [&zip](const std::string& path) {
    testing::write_tar(path,
                       {{.name = "notes.txt", .content = "x"}, {.name = "lib.jar", .content = zip}},
                       TarCompression::none);
  };
  // The name decides only where content is not recognised. ZIP bytes named .rar or with no suffix
  // stay ZIP, and a TAR named .zip or .7z stays TAR. Plain text counts as single_stream only under
  // a compression suffix, matched without regard to case, and as engine otherwise, as
  // stream.gz.bak shows.
  const Case cases[] = {
      {"plain.zip", bytes(zip), ArchiveKind::zip},
      {"with_jar.tar", tar_ending_in_zip, ArchiveKind::tar},
      {"with_jar.zip", tar_ending_in_zip, ArchiveKind::tar},
      {"trailing_junk.zip", bytes(zip + "appended by a transfer\r\n"), ArchiveKind::zip},
      {"zero_padded.zip", bytes(zip + std::string(1024, '\0')), ArchiveKind::zip},
      {"named.rar", bytes(zip), ArchiveKind::zip},
      {"no_suffix", bytes(zip), ArchiveKind::zip},
      {"stub.exe", bytes(std::string(4096, 'M') + zip), ArchiveKind::zip},
      {"commented.zip", bytes(with_comment(zip, "made for the tests")), ArchiveKind::zip},
      {"empty.zip", bytes(testing::raw_zip({})), ArchiveKind::zip},
      {"stub_empty.exe", bytes("MZ stub" + testing::raw_zip({})), ArchiveKind::zip},
      {"bad_directory.zip", bytes(zip_with_bad_directory()), ArchiveKind::engine},
      {"end_record_only.gz", bytes("PK\5\6 not really"), ArchiveKind::single_stream},
      {"plain.tar", tar(TarCompression::none), ArchiveKind::tar},
      {"a.tar.gz", tar(TarCompression::gzip), ArchiveKind::tar},
      {"a.tgz", tar(TarCompression::gzip), ArchiveKind::tar},
      {"a.tar.bz2", tar(TarCompression::bzip2), ArchiveKind::tar},
      {"a.tar.xz", tar(TarCompression::xz), ArchiveKind::tar},
      {"a.tar.zst", tar(TarCompression::zstd), ArchiveKind::tar},
      {"tar_named.7z", tar(TarCompression::gzip), ArchiveKind::tar},
      {"zeros.bin", bytes(std::string(512, '\0')), ArchiveKind::tar},
      {"empty.tar.gz", stream_of(std::string(10240, '\0'), TarCompression::gzip),
       ArchiveKind::tar},
      // A zero block and then more: a disk image, not an empty TAR.
      {"disk.img.gz", stream_of(std::string(512, '\0') + "boot", TarCompression::gzip),
       ArchiveKind::single_stream},
      {"disk.img.xz", stream_of(std::string(4096, '\0') + "boot", TarCompression::xz),
       ArchiveKind::single_stream},
      {"disk.img.bz2", stream_of(std::string(512, '\0') + "boot", TarCompression::bzip2),
       ArchiveKind::single_stream},
      {"image.iso", bytes(std::string(32768, '\0') + "\1CD001"), ArchiveKind::engine},
      {"notes.txt.gz", stream(TarCompression::gzip), ArchiveKind::single_stream},
      {"NOTES.GZ", stream(TarCompression::gzip), ArchiveKind::single_stream},
      {"data.Bz2", stream(TarCompression::bzip2), ArchiveKind::single_stream},
      {"data.xz", stream(TarCompression::xz), ArchiveKind::single_stream},
      {"not_gzip.gz", bytes("plain text\n"), ArchiveKind::single_stream},
      {"empty.gz", bytes(""), ArchiveKind::single_stream},
      {".gz", stream(TarCompression::gzip), ArchiveKind::single_stream},
      {"stream.gz.bak", stream(TarCompression::gzip), ArchiveKind::engine},
      {"archive.7z", bytes("7z\xBC\xAF\x27\x1C not much more"), ArchiveKind::engine},
      {"notes.txt", bytes("plain text\n"), ArchiveKind::engine},
      {"empty", bytes(""), ArchiveKind::engine},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    c.make(path);
    EXPECT_STREQ(kind_name(archive_kind(path)), kind_name(c.kind)) << c.file_name;
  }
}

TEST(ArchiveKind, RecognisesAZip64ArchiveOfManyEntries) {
  TempDir dir;
  const std::string path = dir / "many.zip";
  std::vector<testing::ZipEntry> entries;
  // 100000 entries is more than the 65535 that a classic ZIP end record can count, so the archive
  // needs ZIP64 records to be valid.
  for (int i = 0; i < 100000; ++i) {
    entries.push_back({.name = "f" + std::to_string(i), .content = "", .stored = true});
  }
  testing::write_zip(path, entries);
  EXPECT_EQ(archive_kind(path), ArchiveKind::zip);
}

TEST(ArchiveKind, FailsWithTheSystemsTextWhenTheFileCannotBeOpened) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string text;
  };
  const Case cases[] = {
      {dir / "missing.zip", dir / "missing.zip" + ": No such file or directory"},
      {dir.path().string(), dir.path().string() + ": Is a directory"},
  };
  for (const Case& c : cases) {
    try {
      archive_kind(c.path);
      // Reached only when no exception was thrown; an exception of another type escapes the catch
      // and fails the test.
      ADD_FAILURE() << "no failure for " << c.path;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.text);
    }
  }
}

}  // namespace
}  // namespace ombrix
