// Archives built to harm: writing outside the destination, filling the disk, forging output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "archive/formats.h"
#include "archive/jobs.h"
#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_folder.h"
#include "base/failure.h"
#include "base/paths.h"
#include "base/platform.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/archive/zip_bytes.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* unsafe = "Unsafe path found inside archive; extraction stopped.";

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void put_le(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A ZIP of one entry whose central directory entry stands `copies` times, each copy with a name
// of its own and all pointing at the one local entry: a few hundred kilobytes that would extract
// to gigabytes.
std::string zip_with_overlapping_entries(const std::string& one_entry_zip, int copies) {
  const std::size_t end = one_entry_zip.size() - 22;
  const std::size_t central = le32(one_entry_zip, end + 16);
  const std::string entry = one_entry_zip.substr(central, le32(one_entry_zip, end + 12));
  const std::size_t name_size = static_cast<unsigned char>(entry[28]) |
                                static_cast<unsigned char>(entry[29]) << 8;
  std::string directory;
  for (int i = 0; i < copies; ++i) {
    const std::string name = "copy-" + std::to_string(1000 + i) + ".bin";
    std::string header = entry.substr(0, 46);
    put_le(header, 28, name.size(), 2);
    directory += header + name + entry.substr(46 + name_size);
  }
  std::string end_record = one_entry_zip.substr(end);
  put_le(end_record, 8, copies, 2);
  put_le(end_record, 10, copies, 2);
  put_le(end_record, 12, directory.size(), 4);
  return one_entry_zip.substr(0, central) + directory + end_record;
}

class HostileArchive : public ::testing::Test {
 protected:
  std::string extract(const std::string& archive) {
    return failure_text([&] { jobs::extract({archive, dest, std::nullopt, std::nullopt}); });
  }

  TempDir dir;
  std::string dest = dir / "D";
  std::string outside = dir / "outside";
};

#ifndef _WIN32  // symbolic links as POSIX systems make them
TEST_F(HostileArchive, AnAbsoluteTarNameIsCheckedInTheFormItIsWritten) {
  // D/tmp leads out; the name is D's own absolute path, so taken as given it lies inside D, but
  // it is written below D with its leading "/" stripped, through D/tmp.
  fs::create_directories(dest);
  fs::create_directories(outside);
  fs::create_directory_symlink("../outside", dest + "/tmp");
  ASSERT_TRUE(dest.starts_with("/tmp/")) << "the test's folders must lie below /tmp";
  write_tar(dir / "a.tar", {{.name = dest + "/x.txt", .content = "escaped"}}, TarCompression::none);
  EXPECT_EQ(extract(dir / "a.tar"), unsafe);
  EXPECT_TRUE(fs::is_empty(outside));

  // Without the link, the same name lands below D, in the form it was checked in.
  fs::remove(dest + "/tmp");
  EXPECT_EQ(extract(dir / "a.tar"), "");
  EXPECT_EQ(read_file(dest + "/" + dest.substr(1) + "/x.txt"), "escaped");
}
#endif

TEST_F(HostileArchive, OverlappingZipEntriesAreRefusedBeforeAnythingIsWritten) {
  write_zip(dir / "one.zip", {{.name = "zeros.bin", .content = std::string(1 << 20, '\0')}});
  write_file(dir / "bomb.zip", zip_with_overlapping_entries(read_file(dir / "one.zip"), 300));
  ASSERT_EQ(list_archive(dir / "bomb.zip").size(), 300u);  // it lists, as it is
  EXPECT_EQ(extract(dir / "bomb.zip"),
            "This archive's entries overlap; it is malformed or built to exhaust the disk. "
            "Nothing was extracted.");
  EXPECT_FALSE(fs::exists(dest));
}

TEST_F(HostileArchive, ZipDataLongerThanDeclaredFailsItsEntryAndLeavesNothing) {
  write_zip(dir / "real.zip", {{.name = "a.txt", .content = "first"},
                               {.name = "big.txt", .content = std::string(10 << 20, 'a')}});
  std::string bytes = read_file(dir / "real.zip");
  // Both headers of big.txt declare 10 bytes; its data still inflates to 10 MiB.
  const std::size_t local = bytes.find(std::string("PK\3\4", 4), 4);
  const std::size_t central = bytes.rfind(std::string("PK\1\2", 4));
  put_le(bytes, local + 22, 10, 4);
  put_le(bytes, central + 24, 10, 4);
  write_file(dir / "liar.zip", bytes);
  EXPECT_EQ(extract(dir / "liar.zip"), "big.txt: the data is longer than the archive declares");
  EXPECT_EQ(tree_of(dest), (std::map<std::string, std::string>{{"a.txt", "file: first"}}));
}

#ifndef _WIN32  // sparse files as GNU tar writes them and POSIX shows them
TEST_F(HostileArchive, SparseTarMembersStaySparseAndCountWithTheSizeTheyDeclare) {
  constexpr long long gib = 1LL << 30;
  const std::string data(4096, 'd');
  if (!write_sparse_tar(dir / "sparse.tar", "disk.img", 5 * gib, 3 * gib, data))
    GTEST_SKIP() << "GNU tar is not installed";
  EXPECT_EQ(failure_text([&] { jobs::test_archive(dir / "sparse.tar"); }), "");
  EXPECT_EQ(extract(dir / "sparse.tar"), "");
  struct stat info {};
  ASSERT_EQ(stat((dest + "/disk.img").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 5 * gib);
  EXPECT_LT(info.st_blocks * 512, 1 << 20) << "the holes were written out";
  std::string read_back(data.size(), '\0');
  const int fd = open((dest + "/disk.img").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(pread(fd, read_back.data(), read_back.size(), 3 * gib),
            static_cast<ssize_t>(read_back.size()));
  close(fd);
  EXPECT_TRUE(read_back == data) << "the data is not where it belongs";

  // A terabyte declared in a few kilobytes: more than this disk holds, so nothing is written.
  ASSERT_TRUE(write_sparse_tar(dir / "huge.tar", "huge.img", 1LL << 40, 0, data));
  fs::remove_all(dest);
  const std::string text = extract(dir / "huge.tar");
  EXPECT_TRUE(text.starts_with("Not enough free space: extracting needs 1.0 TB, but only ")) << text;
  EXPECT_TRUE(text.ends_with(" are free in\n" + dest + "\nNothing was extracted.")) << text;
  EXPECT_FALSE(fs::exists(dest + "/huge.img"));

  // Forty bytes of pax record declare the largest size there is, with no data behind it.
  write_file(dir / "record.tar",
             raw_tar_member("PaxHeader/x", "40 GNU.sparse.size=18446744073709551615\n", 'x') +
                 raw_tar_with_name("x", ""));
  EXPECT_EQ(failure_text([&] { jobs::test_archive(dir / "record.tar"); }), "");
  EXPECT_TRUE(extract(dir / "record.tar").starts_with("Not enough free space: "));
  EXPECT_FALSE(fs::exists(dest + "/x"));
}
#endif

TEST_F(HostileArchive, StrongEncryptionFailsWithoutLeakingTheArchive) {
  // Bits 0 and 6: encrypted with a method libzip cannot undo.
  write_file(dir / "strong.zip", raw_zip({{.name = "secret.txt", .data = "xxxx", .flags = 0x41}}));
  auto open_descriptors = [] {
#ifdef _WIN32
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return static_cast<long>(handles);
#else
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
#endif
  };
  const auto before = open_descriptors();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(extract(dir / "strong.zip"), "secret.txt: Encryption method not supported");
    EXPECT_EQ(failure_text([&] { jobs::test_archive(dir / "strong.zip"); }),
              "Encryption method not supported");
  }
  EXPECT_EQ(open_descriptors(), before);
}

// Names that Windows reads as something else: a parent, a drive, a share, a device, a stream of
// another file (or a drive-relative path), a name that loses its trailing dot and blank,
// backslashes. Each is one ZIP entry and one TAR member (its header holding the name byte for
// byte), extracted into D, which lies two folders below T so that a parent of D is still inside
// T. Each is refused before anything is written, or refused by the name check, or written below
// D under the name the format's rules give it; nothing else in T changes. On POSIX systems most
// of them are plain names.
TEST(HostileNames, DrivesSharesDevicesAndStreamsStayInsideTheDestination) {
  struct Outcome {
    std::string failure;  // "" when the extraction succeeds
    std::string written;  // the one file below D ("/" between components), or none
  };
  auto either = [](const Outcome& windows, const Outcome& posix) {
    return this_platform == Platform::windows ? windows : posix;
  };
  const Outcome refused{unsafe, ""};
  auto written = [](const std::string& path) { return Outcome{"", path}; };
  // The name check's refusal, with Windows' text; `$D` stands for D.
  auto bad_name = [](const std::string& name) {
    return Outcome{"$D\\" + name + ": " + system_text(EINVAL, windows_error::invalid_name), ""};
  };
  struct Case {
    std::string name;
    Outcome zip;  // a ZIP's backslashes are separators everywhere; on Windows, : < > | " ? * are
                  // "_" and trailing dots and blanks go
    Outcome tar;
  };
  const std::vector<Case> cases = {
      {"..\\..\\x", refused, either(refused, written("..\\..\\x"))},
      {"C:\\x", either(refused, written("C:/x")), either(refused, written("C:\\x"))},
      {"\\\\server\\share\\x", refused, either(refused, written("\\\\server\\share\\x"))},
      // A device name leads to the device wherever it stands.
      {"CON", either(refused, written("CON")), either(refused, written("CON"))},
      {"NUL.txt", either(refused, written("NUL.txt")), either(refused, written("NUL.txt"))},
      {"a:stream", either(refused, written("a:stream")), either(refused, written("a:stream"))},
      {"x. ", either(written("x"), written("x. ")), either(bad_name("x. "), written("x. "))},
      {"dir\\sub\\file", written("dir/sub/file"),
       either(written("dir/sub/file"), written("dir\\sub\\file"))},
  };
  for (const Case& c : cases) {
    for (const bool zip : {true, false}) {
      SCOPED_TRACE((zip ? "ZIP " : "TAR ") + c.name);
      TempDir dir;
      TempDir archives;
      const std::string archive = archives / (zip ? "a.zip" : "a.tar");
      if (zip)
        write_zip(archive, {{.name = c.name, .content = "data"}});
      else
        write_file(archive, raw_tar_with_name(c.name, "data"));
      const std::string dest = dir / "a/b/D";
      fs::create_directories(filesystem_path(dest));
      const auto before = tree_of(dir.path().string());
      const Outcome& expected = zip ? c.zip : c.tar;

      std::string failure = expected.failure;
      if (const std::size_t at = failure.find("$D"); at != std::string::npos)
        failure.replace(at, 2, dest);
      EXPECT_EQ(failure_text([&] { jobs::extract({archive, dest, std::nullopt, std::nullopt}); }),
                failure);
      std::map<std::string, std::string> added;
      if (!expected.written.empty()) added["a/b/D/" + expected.written] = "file: data";
      EXPECT_EQ(tree_of(dir.path().string()), with_added(before, added));
      if (this_platform == Platform::windows) {
        EXPECT_FALSE(fs::exists("C:\\x"));
      }
    }
  }
}

// The walk below D, on its own: links are followed only while they stay below D.
#ifndef _WIN32  // symbolic links as POSIX systems make them
TEST(DestinationFolderWalk, FollowsLinksOnlyWhileTheyStayBelowTheDestination) {
  TempDir dir;
  const std::string dest = dir / "D";
  fs::create_directories(dest + "/real/deep");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink("real", dest + "/inside");
  fs::create_directory_symlink(fs::canonical(dest).string() + "/real", dest + "/absolute_inside");
  fs::create_directory_symlink("../outside", dest + "/out");
  fs::create_directory_symlink(fs::canonical(dir.path() / "outside"), dest + "/absolute_out");
  fs::create_directory_symlink("real/../..", dest + "/up");
  write_file(dest + "/file", "a file where a folder belongs");
  struct Case {
    std::string path;
    std::string outcome;  // the folder reached, below D, or the failure
  };
  const std::vector<Case> cases = {
      {"new/folder", "new/folder"},
      {"inside/deep", "real/deep"},
      {"absolute_inside/deep", "real/deep"},
      {"real/deep/../../real", "real"},
      {"out", unsafe},
      {"out/x", unsafe},
      {"absolute_out", unsafe},
      {"up/D", unsafe},
      {"..", unsafe},
      {"real/../..", unsafe},
      {"file/x", dest + "/file: Not a directory"},
  };
  DestinationFolder folder(dest);
  for (const Case& c : cases) {
    // A file written in the folder reached shows where that is.
    const std::string probe = "probe-" + std::to_string(&c - cases.data());
    const std::string failure = failure_text([&] {
      AtomicFile file(folder.open_folder(member_path(c.path)), probe);
      file.commit();
    });
    if (!failure.empty()) {
      EXPECT_EQ(failure, c.outcome) << c.path;
    } else {
      EXPECT_TRUE(fs::exists(dest + "/" + c.outcome + "/" + probe)) << c.path;
    }
  }
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}
#endif

}  // namespace
}  // namespace ombrix::testing
