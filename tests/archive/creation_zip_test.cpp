// ZIP creation by the program's own writer: entry names, order, methods, dates and attributes,
// read back with libzip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <functional>

#include "archive/folder_walk.h"
#include "archive/jobs.h"
#include "base/paths.h"
#include "base/platform.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

using Names = std::vector<std::string>;

// Builds a time_t from local calendar parts through mktime; tm_isdst = -1 lets the C library
// decide whether summer time applies, so every expected date below is a local wall-clock time.
std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// A chosen file is stored under its base name, and a chosen folder's files under the folder's
// name. A folder's own files come before its subfolders' files ("x.jpg" before "2024/y.jpg"), and
// the empty folder Empty gets no entry here. Every entry is deflated and marked as made on Unix,
// with the file's mode in the top 16 bits of its external attributes.
TEST(CreateZip, NamesChosenFilesByBaseAndFolderFilesFromTheFolderName) {
  TempDir dir;
  make_photos(dir.path().string());
  const std::string dest = dir / "out.zip";

  EXPECT_EQ(jobs::create_zip(dest, {dir / "a.txt", dir / "Photos"}, std::nullopt),
            "ZIP created successfully:\n" + dest);

  const std::vector<StoredEntry> entries = read_zip(dest);
  ASSERT_EQ(zip_names(dest), (Names{"a.txt", "Photos/x.jpg", "Photos/2024/y.jpg"}));
  EXPECT_EQ(entries[0].content, "text a");
  EXPECT_EQ(entries[1].content, "picture x");
  EXPECT_EQ(entries[2].content, "picture y");
  struct stat info {};
  ASSERT_EQ(stat((dir / "a.txt").c_str(), &info), 0);
  // A regular file's mode; Windows keeps no permission bits, so a writable file is rw-r--r--.
  const std::uint32_t mode = this_platform == Platform::windows ? 0100644u : info.st_mode;
  for (const StoredEntry& entry : entries) {
    EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name;
    EXPECT_EQ(entry.system, ZIP_OPSYS_UNIX) << entry.name;
    EXPECT_EQ(entry.attributes >> 16, mode) << entry.name;
  }
}

TEST(CreateZip, KeepsEveryByteOfLargeAndEmptyFiles) {
  TempDir dir;
  std::string noise(3 << 20, '\0');  // more than the writer keeps in memory, hardly compressible
  std::uint32_t state = 12345;
  for (char& byte : noise) {
    // A linear congruential step; only the top byte of the state is kept, because the low bits of
    // such a generator repeat in short cycles.
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  write_file(dir / "in/big.bin", noise);
  write_file(dir / "in/empty.txt", "");
  write_file(dir / "in/small.txt", "small");

  jobs::create_zip(dir / "out.zip",
                   {dir / "in/big.bin", dir / "in/empty.txt", dir / "in/small.txt"}, std::nullopt);

  const std::vector<StoredEntry> entries = read_zip(dir / "out.zip");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].content == noise);
  EXPECT_EQ(entries[1].content, "");
  // Even an empty file is marked as deflated rather than stored.
  EXPECT_EQ(entries[1].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries[2].content, "small");
}

// Files come first and the empty folder's entry "Photos/Empty/" last. That entry has size 0 and is
// marked deflated. Its attributes combine 0x10, the MS-DOS folder bit, in the low byte with the
// fixed mode 040775 (a folder, rwxrwxr-x) in the high 16 bits. Its date is the time of writing.
TEST(CompressFolder, WritesFolderEntriesForEmptyFoldersAfterEveryFile) {
  TempDir dir;
  make_photos(dir.path().string());
  const std::string dest = dir / "Photos.zip";
  const std::time_t before = std::time(nullptr);

  EXPECT_EQ(jobs::compress_folder(dir / "Photos", dest),
            "Folder compressed successfully:\n" + dest);

  const std::time_t after = std::time(nullptr);
  const std::vector<StoredEntry> entries = read_zip(dest);
  ASSERT_EQ(zip_names(dest), (Names{"Photos/x.jpg", "Photos/2024/y.jpg", "Photos/Empty/"}));
  const StoredEntry& folder = entries[2];
  EXPECT_EQ(folder.method, ZIP_CM_DEFLATE);
  EXPECT_EQ(folder.size, 0u);
  EXPECT_EQ(folder.content, "");
  EXPECT_EQ(folder.system, ZIP_OPSYS_UNIX);
  EXPECT_EQ(folder.attributes, 0x10u | (040775u << 16));
  // The date of writing, in the format's steps of two seconds.
  EXPECT_GE(folder.mtime, before - 2);
  EXPECT_LE(folder.mtime, after);
}

TEST(CompressFolder, GivesEntriesOnlyToFoldersThatListNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
    Names entries;
  };
  // Only folders that list nothing get an entry. In the chain, "a" holds "b", so only the bottom
  // "Photos/a/b/" gets one.
  std::vector<Case> cases = {
      {"an empty folder gets its own entry",
       [](const std::string& folder) { std::filesystem::create_directories(folder); },
       {"Photos/"}},
      {"only the empty folder at the bottom of a chain",
       [](const std::string& folder) { std::filesystem::create_directories(folder + "/a/b"); },
       {"Photos/a/b/"}},
  };
#ifndef _WIN32  // symbolic links as POSIX systems make them
  // The link makes the folder list something, so the folder gets no entry; the link itself is
  // skipped, so nothing is stored at all.
  cases.push_back({"a link to a folder makes a folder not empty",
                   [](const std::string& folder) {
                     std::filesystem::create_directories(folder);
                     std::filesystem::create_directory_symlink("/tmp", folder + "/elsewhere");
                   },
                   {}});
#endif
  for (const Case& c : cases) {
    // Each case gets its own folder, so trees and archives never mix.
    TempDir dir;
    c.make(dir / "Photos");
    jobs::compress_folder(dir / "Photos", dir / "Photos.zip");
    EXPECT_EQ(zip_names(dir / "Photos.zip"), c.entries) << c.what;
  }
}

// A chosen empty folder gives an archive with no entries, unlike compress_folder, which gives an
// empty folder an entry of its own. The file already at the destination is replaced, and
// folder_names shows that nothing else is left beside it.
TEST(CreateZip, EmptyFolderGivesAnArchiveWithoutEntries) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Empty");
  write_file(dir / "out.zip", "what stood here before");

  EXPECT_EQ(jobs::create_zip(dir / "out.zip", {dir / "Empty"}, std::nullopt),
            "ZIP created successfully:\n" + dir / "out.zip");

  EXPECT_EQ(zip_names(dir / "out.zip"), Names{});
  EXPECT_EQ(folder_names(dir.path().string()), (Names{"Empty", "out.zip"}));
}

TEST(CreateZip, LeavesTheArchiveBeingWrittenOutOfTheWalk) {
  TempDir dir;
  make_photos(dir.path().string());
  const std::string dest = dir / "Photos/out.zip";
  write_file(dest, "an older archive");  // neither it nor the new one may come in

  jobs::create_zip(dest, {dir / "Photos"}, std::nullopt);

  EXPECT_EQ(zip_names(dest), (Names{"Photos/x.jpg", "Photos/2024/y.jpg"}));
}

#ifndef _WIN32  // symbolic links as POSIX systems make them
// The link chosen directly is stored as a copy under its own base name. In the walk, "alias.txt"
// is also stored as a copy, while "other", a link to a folder, is skipped, so "Other/inside.txt"
// never appears. The order of the walked entries is not asserted, so they are sorted before
// comparing.
TEST(CreateZip, StoresLinksToFilesAsCopiesAndSkipsLinksToFolders) {
  TempDir dir;
  write_file(dir / "Docs/real.txt", "the content");
  std::filesystem::create_symlink("real.txt", dir / "Docs/alias.txt");
  write_file(dir / "Other/inside.txt", "not reached through the link");
  std::filesystem::create_directory_symlink("../Other", dir / "Docs/other");

  jobs::create_zip(dir / "out.zip", {dir / "Docs/alias.txt", dir / "Docs"}, std::nullopt);

  const std::vector<StoredEntry> entries = read_zip(dir / "out.zip");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "alias.txt");  // a chosen link is named by its own base name
  Names walked{entries[1].name, entries[2].name};
  std::sort(walked.begin(), walked.end());
  EXPECT_EQ(walked, (Names{"Docs/alias.txt", "Docs/real.txt"}));
  for (const StoredEntry& entry : entries) EXPECT_EQ(entry.content, "the content") << entry.name;
}
#endif

TEST(CreateZip, StoresDatesOutsideTheFormatAsTheNearestDateItHolds) {
  struct Case {
    const char* what;
    std::time_t modified;
    std::time_t stored;
  };
  // The ZIP date holds only 1980 to 2107. Earlier dates become 1980-01-01 00:00:00, and later ones
  // become 2107-12-31 23:59:58, the last even second. An odd second rounds down: 04:05:07 is
  // stored as 04:05:06.
  const std::vector<Case> cases = {
      {"before 1980", local_time(1970, 6, 15, 12, 0, 0), local_time(1980, 1, 1, 0, 0, 0)},
      {"the epoch", 0, local_time(1980, 1, 1, 0, 0, 0)},
      {"after 2107", local_time(2110, 3, 1, 8, 0, 0), local_time(2107, 12, 31, 23, 59, 58)},
      {"an odd second", local_time(2001, 2, 3, 4, 5, 7), local_time(2001, 2, 3, 4, 5, 6)},
  };
  TempDir dir;
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    sources.push_back(dir / ("file" + std::to_string(i)));
    write_file(sources.back(), "dated");
    set_mtime(sources.back(), cases[i].modified);
  }

  jobs::create_zip(dir / "out.zip", sources, std::nullopt);

  const std::vector<StoredEntry> entries = read_zip(dir / "out.zip");
  ASSERT_EQ(entries.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(entries[i].mtime, cases[i].stored) << cases[i].what;
}

TEST(CreateZip, MarksOnlyNamesOutsideAsciiAsUtf8) {
  struct Case {
    std::string name;
    bool utf8;
  };
  // Bit 11 (0x800) of the general-purpose flag marks a name as UTF-8. The all-ASCII name must
  // leave it clear, both other names must set it, and every name must read back exactly as
  // written.
  const std::vector<Case> cases = {
      {"plain name.txt", false}, {"h\u00e9llo.txt", true}, {"\u65e5\u672c.txt", true}};
  TempDir dir;
  std::vector<std::string> sources;
  for (const Case& c : cases) {
    sources.push_back(dir / ("in/" + c.name));
    write_file(sources.back(), c.name);
  }

  jobs::create_zip(dir / "out.zip", sources, std::nullopt);

  const std::vector<std::uint16_t> flags = zip_flags(dir / "out.zip");
  const Names names = zip_names(dir / "out.zip");
  ASSERT_EQ(flags.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(names[i], cases[i].name);
    EXPECT_EQ((flags[i] & 0x800) != 0, cases[i].utf8) << cases[i].name;
  }
}

// Both sources have the base name "same.txt"; the later one replaces the earlier, leaving a single
// entry that holds "second".
TEST(CreateZip, AFileOfANameMetBeforeReplacesTheEarlierEntry) {
  TempDir dir;
  write_file(dir / "one/same.txt", "first");
  write_file(dir / "two/same.txt", "second");

  jobs::create_zip(dir / "out.zip", {dir / "one/same.txt", dir / "two/same.txt"}, std::nullopt);

  const std::vector<StoredEntry> entries = read_zip(dir / "out.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "same.txt");
  EXPECT_EQ(entries[0].content, "second");
}

// base_name ignores trailing slashes ("/data/Photos//" gives "Photos") and gives "" for a root,
// whether "/" or "//". With an empty base, join_entry_name adds no leading "/", so files under a
// root folder are named "etc" rather than "/etc". join_path likewise writes no second slash after
// "/".
TEST(FolderWalkNames, ARootFolderLendsNoNameToItsEntries) {
  struct Case {
    std::string path;
    std::string base;
  };
  for (const Case& c : {Case{"/data/Photos", "Photos"}, Case{"/data/Photos//", "Photos"},
                        Case{"Photos", "Photos"}, Case{"/", ""}, Case{"//", ""}}) {
    EXPECT_EQ(base_name(c.path), c.base) << c.path;
  }
  EXPECT_EQ(join_entry_name("", "etc"), "etc");
  EXPECT_EQ(join_entry_name("Photos", "x.jpg"), "Photos/x.jpg");
  EXPECT_EQ(join_path("/", "etc", Platform::posix), "/etc");
  EXPECT_EQ(join_path("/data", "x.jpg", Platform::posix), "/data/x.jpg");
}

}  // namespace
}  // namespace ombrix::testing
