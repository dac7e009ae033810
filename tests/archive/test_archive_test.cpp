/*
 * Checks jobs::test_archive on sound and damaged archives of each kind it reads: ZIPs, TARs in
 * several compressions, single compressed streams, and 7z archives it hands to a 7z engine on the
 * search path. outcome_of turns a thrown Failure into its text, so every case is one string
 * compared with either `passed` or the exact message of the reader, the decompressor, the system
 * or the engine. Damaged files are made by writing a sound file and then overwriting it with
 * altered bytes at the same path.
 */
#include <gtest/gtest.h>

#include <functional>

#include "archive/jobs.h"
#include "base/failure.h"
#include "base/paths.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/archive/tar_fixture.h"
#include "tests/archive/zip_bytes.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix {
namespace {

using testing::TarCompression;
using testing::TempDir;

// The exact text test_archive returns on success.
constexpr const char* passed = "Archive test passed. No errors were found.";

// Text that deflates well but not to nothing, so a damaged stream has something to damage.
std::string sample_text() {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
  return text;
}

// The failure's text, or `passed` when the test went through.
std::string outcome_of(const std::string& path) {
  // Exceptions other than Failure are not caught and fail the test.
  try {
    return jobs::test_archive(path);
  } catch (const Failure& failure) {
    return failure.what();
  }
}

// Where the entry's data starts: after its local header, name and extra field.
std::size_t data_offset(const std::string& zip, std::size_t local_header) {
  auto field = [&](std::size_t at) {
    // A little-endian 16-bit field.
    return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8;
  };
  // 30 is the fixed part of a local header; the name length sits at +26 and the extra field's
  // length at +28.
  return local_header + 30 + field(local_header + 26) + field(local_header + 28);
}

TEST(TestArchive, PassesSoundArchivesOfEveryKindItReads) {
  TempDir dir;
  // Every TAR case writes these members; the tar lambda captures them by reference, so they must
  // outlive the loop.
  const std::vector<testing::TarMember> members = {
      {.name = "docs/"}, {.name = "docs/a.txt", .content = sample_text()}, {.name = "empty.txt"}};
  struct Case {
    const char* file_name;
    std::function<void(const std::string&)> make;
  };
  auto tar = [&](TarCompression compression) {
    // compression is captured by value because the outer call's parameter ends when it returns.
    return [&, compression](const std::string& path) {
      testing::write_tar(path, members, compression);
    };
  };
  auto stream = [](TarCompression compression, std::string content) {
    return [compression, content](const std::string& path) {
      testing::write_compressed(path, content, compression);
    };
  };
  const Case cases[] = {
      {"sound.zip",
       [](const std::string& path) {
         // A folder, a deflated text, a 3,145,728-byte file and a stored entry.
         testing::write_zip(path, {{.name = "docs/", .content = ""},
                                   {.name = "docs/a.txt", .content = sample_text()},
                                   {.name = "b.bin", .content = std::string(3 << 20, 'b')},
                                   {.name = "c.txt", .content = "stored", .stored = true}});
       }},
      {"empty.zip",
       [](const std::string& path) { testing::write_file(path, testing::raw_zip({})); }},
      {"setup.exe",
       [](const std::string& path) {
         // The ZIP sits after leading bytes that are not ZIP, under a name that is not ".zip", and
         // still passes.
         testing::write_file(path, "MZ stub" + testing::raw_zip({{.name = "a.txt", .data = "a"}}));
       }},
      {"plain.tar", tar(TarCompression::none)},
      {"sound.tar.gz", tar(TarCompression::gzip)},
      {"sound.tar.bz2", tar(TarCompression::bzip2)},
      {"sound.tar.xz", tar(TarCompression::xz)},
      {"sound.tar.zst", tar(TarCompression::zstd)},
      {"zeros.tar",
       [](const std::string& path) { testing::write_file(path, std::string(512, '\0')); }},
      {"notes.txt.gz", stream(TarCompression::gzip, sample_text())},
      {"notes.txt.bz2", stream(TarCompression::bzip2, sample_text())},
      {"notes.txt.xz", stream(TarCompression::xz, sample_text())},
      {"big.bin.gz", stream(TarCompression::gzip, std::string(5 << 20, 'z'))},
      {"empty.gz", stream(TarCompression::gzip, "")},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    c.make(path);
    EXPECT_EQ(outcome_of(path), passed) << c.file_name;
  }
}

TEST(TestArchive, NamesTheFirstDamagedZipEntry) {
  TempDir dir;
  struct Case {
    const char* label;
    std::function<std::string()> bytes;
    const char* text;
  };
  auto stored_zip = [] {
    return testing::raw_zip({{.name = "good.txt", .data = "good data"},
                             {.name = "dir\\bad.txt", .data = "this data will change"},
                             {.name = "later.txt", .data = "also changed"}});
  };
  const Case cases[] = {
      {"a changed byte in stored data fails its CRC-32",
       [&] {
         // Both bad.txt and later.txt are damaged, yet only bad.txt is named: the test stops at
         // the first damaged entry, and the backslash in its name is reported as "/".
         std::string zip = stored_zip();
         zip[zip.find("will change")] = 'W';
         zip[zip.find("also changed")] = 'A';
         return zip;
       },
       "Damaged file found: dir/bad.txt"},
      {"a local header without its signature",
       [] {
         return testing::raw_zip({{.name = "a.txt", .data = "a"},
                                  {.name = "b.txt", .data = "b", .local_signature = "PK\3\5"}});
       },
       "Damaged file found: b.txt"},
      {"a local header naming another file",
       [] { return testing::raw_zip({{.name = "a.txt", .data = "a", .local_name = "x.txt"}}); },
       "Damaged file found: a.txt"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "damaged.zip";
    testing::write_file(path, c.bytes());
    EXPECT_EQ(outcome_of(path), c.text) << c.label;
  }
}

TEST(TestArchive, GivesTheZipReadersOwnTextForOtherFailures) {
  TempDir dir;
  const std::string sound = dir / "sound.zip";
  testing::write_zip(sound, {{.name = "a.txt", .content = "a", .stored = true},
                             {.name = "b.txt", .content = sample_text()}});
  std::string zip = testing::read_file(sound);
  // The deflated entry's first block gets the reserved block type, which no inflater accepts.
  zip[data_offset(zip, zip.find("PK\3\4", 1))] = 0x07;
  const std::string undeflatable = dir / "undeflatable.zip";
  testing::write_file(undeflatable, zip);
  EXPECT_EQ(outcome_of(undeflatable), "Zlib error: data error");

  const std::string source = dir / "secret.txt";
  testing::write_file(source, sample_text());
  const std::string encrypted = dir / "encrypted.zip";
  // Traditional ZIP encryption; with no password given the reader fails with its own text.
  testing::run_7z({"a", "-tzip", "-pSECRET", "-mem=ZipCrypto", encrypted, source});
  EXPECT_EQ(outcome_of(encrypted), "No password provided");
}

TEST(TestArchive, GivesTheDecompressorsTextForDamagedStreams) {
  TempDir dir;
  struct Case {
    const char* file_name;
    std::function<std::string(const std::string& path)> damage;  // from the sound file's path
    const char* text;
  };
  auto cut_in_half = [](const std::string& path) {
    const std::string bytes = testing::read_file(path);
    return bytes.substr(0, bytes.size() / 2);
  };
  auto overwrite_middle = [](const std::string& path) {
    std::string bytes = testing::read_file(path);
    // Sixteen bytes in the middle become 0x55.
    bytes.replace(bytes.size() / 2, 16, std::string(16, '\x55'));
    return bytes;
  };
  auto overwrite_start = [](std::size_t at) {
    return [at](const std::string& path) {
      std::string bytes = testing::read_file(path);
      // Sixteen bytes from `at` become 0xFF.
      bytes.replace(at, 16, std::string(16, '\xFF'));
      return bytes;
    };
  };
  const Case cases[] = {
      {"cut.tar.xz", cut_in_half, "Lzma library error:  No progress is possible"},
      {"cut.tar.gz", cut_in_half, "Unexpected end of gzip data."},
      {"cut.tar", cut_in_half, "Truncated tar archive"},
      {"cut.gz", cut_in_half, "Unexpected end of gzip data."},
      {"damaged.gz", overwrite_middle,  // still inflates; the CRC-32 catches it
       "incorrect data check"},
      {"damaged_start.gz", overwrite_start(10), "invalid block type"},
      {"damaged.bz2", overwrite_middle, "bzip decompression failed"},
      {"damaged.xz", overwrite_middle, "Lzma library error: Corrupted input data"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.file_name;
    const std::string name = c.file_name;
    // Names holding ".tar" get a two-member TAR of incompressible data, so cutting it in half cuts
    // into member data; ".tar.gz" takes the gzip test because it ends in ".gz", and plain ".tar"
    // has no compression.
    if (name.find(".tar") != std::string::npos) {
      const TarCompression compression = name.ends_with(".gz")   ? TarCompression::gzip
                                         : name.ends_with(".xz") ? TarCompression::xz
                                                                 : TarCompression::none;
      testing::write_tar(path,
                         {{.name = "a.bin", .content = testing::incompressible(100000)},
                          {.name = "b.bin", .content = testing::incompressible(100000)}},
                         compression);
    } else {
      // Other names get one stream of sample_text twice; any ending but ".gz" and ".bz2" means xz.
      const TarCompression compression = name.ends_with(".gz")    ? TarCompression::gzip
                                         : name.ends_with(".bz2") ? TarCompression::bzip2
                                                                  : TarCompression::xz;
      testing::write_compressed(path, sample_text() + sample_text(), compression);
    }
    // The damaged bytes replace the sound file at the same path.
    testing::write_file(path, c.damage(path));
    EXPECT_EQ(outcome_of(path), c.text) << c.file_name;
  }
}

TEST(TestArchive, FailsWithTheSystemsTextForAMissingFile) {
  TempDir dir;
  const std::string path = dir / "gone.zip";
  // The text is the path followed by the system's error message.
  EXPECT_EQ(outcome_of(path), path + ": No such file or directory");
}

TEST(TestArchive, HandsOtherArchivesToTheEngine) {
  TempDir dir;
  const std::string archive = dir / "data.7z";
  // Only the leading bytes mark the archive kind; the rest is junk, which the fake engine never
  // reads.
  testing::write_file(archive, "7z\xBC\xAF\x27\x1C not a real one");
  const std::string bin = dir / "bin";
  std::filesystem::create_directories(bin);
  // With PATH holding only bin, the fake engine is the only 7z the test can find.
  testing::ScopedEnv path("PATH", bin);

  testing::write_fake_engine(bin + "/7z",
                             {.out = "Everything is Ok\n", .err = "", .exit_code = 0, .signal = 0});
  EXPECT_EQ(outcome_of(archive), passed);
  // The engine is run once with "t" and the archive's path.
  EXPECT_EQ(testing::recorded_calls(bin + "/7z"),
            (std::vector<std::vector<std::string>>{{"t", archive}}));

  testing::write_fake_engine(
      bin + "/7z", {.out = "", .err = "ERROR: Data Error : a.txt\n", .exit_code = 2, .signal = 0});
  EXPECT_EQ(outcome_of(archive), "ERROR: Data Error : a.txt");

  // With the fake removed, no 7z is left on PATH, so the engine-missing text is the result.
  std::filesystem::remove(filesystem_path(testing::program_path(bin + "/7z")));
  EXPECT_EQ(outcome_of(archive),
            "RAR/7Z needs the offline 7-Zip or WinRAR engine. Install either program once; Ombrix "
            "never connects to the internet.");
}

TEST(TestArchive, TestsA7zArchiveWithTheReal7Zip) {
  TempDir dir;
  const std::string source = dir / "notes.txt";
  testing::write_file(source, sample_text());
  const std::string archive = dir / "notes.7z";
  // Needs the real 7-Zip; run_7z throws when it is missing, which fails the test.
  testing::run_7z({"a", archive, source});
  EXPECT_EQ(outcome_of(archive), passed);

  std::string bytes = testing::read_file(archive);
  // Sixteen bytes from offset 40 are zeroed; the test asserts only that it no longer passes, not
  // which text it gives.
  bytes.replace(40, 16, std::string(16, '\0'));
  testing::write_file(archive, bytes);
  EXPECT_NE(outcome_of(archive), passed);
}

}  // namespace
}  // namespace ombrix
