// TAR.GZ creation: member order, names, links, owners, times, the gzip header and the padding,
// read back with libarchive and zlib.
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "archive/jobs.h"
#include "base/platform.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

using Names = std::vector<std::string>;

// The sources are added in the order given. Each folder member, with its trailing slash, comes
// before what it holds, and a folder's contents are sorted by name: "2024/" before "Empty/" before
// "x.jpg". Every member is expected to carry owner 0 and group 0 with empty owner and group names,
// whoever owns the files on disk.
TEST(CreateTarGz, AddsEachSourceUnderItsBaseNameWithEveryFolderBeforeItsContents) {
  TempDir dir;
  make_photos(dir.path().string());
  const std::string dest = dir / "out.tar.gz";

  EXPECT_EQ(jobs::create_tar_gz(dest, {dir / "a.txt", dir / "Photos"}),
            "TAR.GZ created successfully:\n" + dest);

  const std::vector<StoredMember> members = read_tar(dest);
  ASSERT_EQ(tar_names(dest), (Names{"a.txt", "Photos/", "Photos/2024/", "Photos/2024/y.jpg",
                                    "Photos/Empty/", "Photos/x.jpg"}));
  // One expected type per name above, in the same order.
  const std::vector<mode_t> types = {AE_IFREG, AE_IFDIR, AE_IFDIR, AE_IFREG, AE_IFDIR, AE_IFREG};
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].type, types[i]) << members[i].name;
    EXPECT_EQ(members[i].uid, 0) << members[i].name;
    EXPECT_EQ(members[i].gid, 0) << members[i].name;
    EXPECT_EQ(members[i].uname, "") << members[i].name;
    EXPECT_EQ(members[i].gname, "") << members[i].name;
  }
  // The indexes follow the order asserted above: 0 is a.txt and 3 is Photos/2024/y.jpg.
  EXPECT_EQ(members[0].content, "text a");
  EXPECT_EQ(members[3].content, "picture y");
}

TEST(CreateTarGz, SortsEachFolderByCodePoint) {
  TempDir dir;
  // By code point, digits come before capitals, capitals before lower case, and "é" (U+00E9) after
  // all ASCII: "1" < "C" < "a" < "b" < "é". The folder "a" appears as "S/a/" with its file "S/a/z"
  // right after it, before "S/b".
  Names names = {"b", "C", "1", "\u00e9", "a/z"};
  Names expected = {"S/", "S/1", "S/C", "S/a/", "S/a/z", "S/b", "S/\u00e9"};
  // On POSIX, "B" (0x42) lands just before "C" (0x43), at index 2, after "S/" and "S/1".
  if (this_platform == Platform::posix) {  // Windows' names ignore case: "B" would be "b"
    names.push_back("B");
    expected.insert(expected.begin() + 2, "S/B");
  }
  // Each file holds its own name; "a/z" puts a file inside a subfolder a.
  for (const std::string& name : names) write_file(dir / "S/" + name, name);

  jobs::create_tar_gz(dir / "out.tar.gz", {dir / "S"});

  EXPECT_EQ(tar_names(dir / "out.tar.gz"), expected);
}

#ifndef _WIN32  // symbolic and hard links as POSIX systems make them
// The first hard link met in sorted order ("first") is stored with its content, and the later one
// ("second") as a hard-link member naming "S/first", with size 0. Symbolic links keep their target
// text, even when it leads nowhere ("dangling").
TEST(CreateTarGz, StoresSymbolicLinksAsLinksAndRepeatedHardLinksAsHardLinks) {
  TempDir dir;
  write_file(dir / "S/first", "shared content");
  // link() gives the same file a second name, which the writer must recognise as a repeat.
  ASSERT_EQ(link((dir / "S/first").c_str(), (dir / "S/second").c_str()), 0);
  std::filesystem::create_symlink("first", dir / "S/to-first");
  std::filesystem::create_symlink("nowhere", dir / "S/dangling");
  std::filesystem::create_directory_symlink("..", dir / "S/up");

  jobs::create_tar_gz(dir / "out.tar.gz", {dir / "S"});

  const std::vector<StoredMember> members = read_tar(dir / "out.tar.gz");
  ASSERT_EQ(tar_names(dir / "out.tar.gz"),
            (Names{"S/", "S/dangling", "S/first", "S/second", "S/to-first", "S/up"}));
  EXPECT_EQ(members[1].type, AE_IFLNK);
  EXPECT_EQ(members[1].symlink, "nowhere");
  EXPECT_EQ(members[2].type, AE_IFREG);
  EXPECT_EQ(members[2].content, "shared content");
  EXPECT_EQ(members[3].hardlink, "S/first");
  EXPECT_EQ(members[3].size, 0);
  EXPECT_EQ(members[4].symlink, "first");
  EXPECT_EQ(members[5].symlink, "..");  // a link to a folder is not followed
}
#endif

// The destination lies inside the folder being archived and already holds a file; the names show
// that neither that older file nor the archive being written becomes a member.
TEST(CreateTarGz, LeavesTheArchiveBeingWrittenOut) {
  TempDir dir;
  make_photos(dir.path().string());
  const std::string dest = dir / "Photos/out.tar.gz";
  write_file(dest, "an older archive");

  jobs::create_tar_gz(dest, {dir / "Photos"});

  EXPECT_EQ(tar_names(dest), (Names{"Photos/", "Photos/2024/", "Photos/2024/y.jpg", "Photos/Empty/",
                                    "Photos/x.jpg"}));
}

TEST(CreateTarGz, KeepsNamesOutsideAsciiAndModificationTimesWithTheirFraction) {
  struct Case {
    std::string name;
    std::time_t seconds;
    long nanoseconds;
  };
  // A recent time with nanoseconds, one day before the epoch (negative seconds), and one beyond
  // 2^32 seconds; each member must keep both the whole seconds and the fraction.
  const std::vector<Case> cases = {{"\u00fcn\u00ef.txt", 1234567890, 123456789},
                                   {"before 1970", -86400, 0},
                                   {"after 2107", 4354819200, 500000000}};
  TempDir dir;
  std::vector<std::string> sources;
  for (const Case& c : cases) {
    sources.push_back(dir / c.name);
    write_file(sources.back(), c.name);
    set_mtime(sources.back(), c.seconds, c.nanoseconds);
  }

  jobs::create_tar_gz(dir / "out.tar.gz", sources);

  const std::vector<StoredMember> members = read_tar(dir / "out.tar.gz");
  ASSERT_EQ(members.size(), cases.size());
  // Windows keeps times in steps of 100 nanoseconds.
  const long step = this_platform == Platform::windows ? 100 : 1;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(members[i].name, cases[i].name);
    EXPECT_EQ(members[i].mtime, cases[i].seconds) << cases[i].name;
    // Dividing and multiplying by the step truncates the fraction: 123456789 becomes 123456700 on
    // Windows and stays as it is elsewhere.
    EXPECT_EQ(members[i].mtime_nsec, cases[i].nanoseconds / step * step) << cases[i].name;
  }
}

TEST(CreateTarGz, WritesTheGzipHeaderAndPadsTheArchiveToWholeRecords) {
  struct Case {
    std::string destination;
    std::string header_name;  // empty: no name field
  };
  // The stored name is the destination's base name with ".gz" dropped, written in Latin-1 ("é" as
  // the single byte 0xE9). "backup.tgz" is kept whole. No name is stored when a character has no
  // Latin-1 form (the Japanese name) or when nothing remains (".gz").
  const std::vector<Case> cases = {{"out.tar.gz", "out.tar"},
                                   {"caf\u00e9.tar.gz", "caf\xe9.tar"},
                                   {"backup.tgz", "backup.tgz"},
                                   {"\u65e5\u672c.tar.gz", ""},
                                   {".gz", ""}};
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / "in/a.txt", "some text");
    const std::string dest = dir / c.destination;
    // Reading the clock before and after the job brackets the header's modification time, which
    // must be the time of writing.
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));

    jobs::create_tar_gz(dest, {dir / "in"});

    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    const std::string bytes = read_file(dest);
    ASSERT_GT(bytes.size(), 10u);
    // The magic bytes 1f 8b, then method 8 (deflate); bit 0x08 of the flag byte (FNAME) says a
    // name field follows.
    EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08") << c.destination;
    const bool named = (bytes[3] & 0x08) != 0;
    EXPECT_EQ(named, !c.header_name.empty()) << c.destination;
    std::uint32_t mtime = 0;
    // MTIME occupies bytes 4 to 7, least significant first, so the loop starts at byte 7 and
    // shifts each earlier byte in below.
    for (int i = 7; i >= 4; --i) mtime = (mtime << 8) | static_cast<unsigned char>(bytes[i]);
    EXPECT_GE(mtime, before) << c.destination;
    EXPECT_LE(mtime, after) << c.destination;
    EXPECT_EQ(bytes[8], 0) << c.destination;                                 // extra flags
    EXPECT_EQ(static_cast<unsigned char>(bytes[9]), 255u) << c.destination;  // OS
    if (named) {
      // Reading from offset 10 relies on no extra field coming before the name; the string stops
      // at the name's terminating zero byte.
      EXPECT_EQ(std::string(bytes.c_str() + 10), c.header_name) << c.destination;
    }

    const std::string tar = gunzip(dest);
    // The tar stream must be padded to whole records of 10240 bytes (20 blocks of 512) and end
    // with at least two zero blocks, the 1024 bytes checked here.
    EXPECT_EQ(tar.size() % 10240, 0u) << c.destination;
    EXPECT_EQ(tar.substr(tar.size() - 1024), std::string(1024, '\0')) << c.destination;
  }
}

}  // namespace
}  // namespace ombrix::testing
