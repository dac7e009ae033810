// ZIP extraction: hostile names, damaged data and wrong passwords, selections, the name clean-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "archive/jobs.h"
#include "archive/safety/destination_check.h"
#include "archive/zip/zip_extract.h"
#include "base/file_system.h"
#include "base/paths.h"
#include "base/platform.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/zip_bytes.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/seven_zip_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* unsafe = "Unsafe path found inside archive; extraction stopped.";

std::string replaced(std::string text, const std::string& token, const std::string& value) {
  for (std::size_t at = 0; (at = text.find(token, at)) != std::string::npos; at += value.size())
    text.replace(at, token.size(), value);
  return text;
}

// Enough "../" to climb from any test folder past the root.
std::string far_up() {
  std::string ups;
  for (int i = 0; i < 40; ++i) ups += "../";
  return ups;
}

// D's absolute path without its root ("tmp/x/D", "Users/x/D"), "/" between its components.
std::string below_root(const std::string& dest) {
  return fs::absolute(filesystem_path(dest)).relative_path().generic_string();
}

// T holds the destination D, a folder "outside" beside it (with a file in it),
// a sibling "D-evil", and inside D a link L to "outside", made before every extraction.
struct Scene {
  Scene() {
    fs::create_directories(dest);
    write_file(dir / "outside/keep.txt", "keep");
    fs::create_directories(dir / "D-evil");
#ifndef _WIN32  // Wine makes no links; the cases that need L are POSIX-only
    fs::create_directory_symlink(dir / "outside", dest + "/L");
#endif
  }

  std::string extract(const std::optional<std::vector<std::string>>& names = std::nullopt,
                      const std::optional<std::string>& password = std::nullopt) {
    return failure_text([&] { safe_zip_extract({zip, dest, names, password}, JobControl::unwatched()); });
  }

  TempDir dir;
  TempDir archives;  // apart, so that the trees compared hold only what extraction may touch
  std::string dest = dir / "D";
  std::string zip = archives / "a.zip";
};

class ZipExtraction : public ::testing::Test, public Scene {};

// Every case: the failure text (empty: success), and exactly the files that appear below D.
// "$ABS" stands for D's absolute path, "$D" for it without its root ("/", "C:\\").
TEST(ZipExtractionNames, HostileNamesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string label;
    std::vector<ZipEntry> entries;
    std::vector<RawZipEntry> raw;  // written byte by byte instead, when given
    std::string failure;
    std::map<std::string, std::string> written;  // below D: files and contents, folders as "x/"
  };
  std::vector<Case> cases = {
      {"parent after a good entry", {{"good.txt", "fine"}, {"../evil.txt", "bad"}}, {}, unsafe, {}},
      {"parent with backslashes", {{"good.txt", "fine"}, {"..\\evil.txt", "bad"}}, {}, unsafe, {}},
      {"absolute outside", {{"$ABS/../outside/x.txt", "bad"}}, {}, unsafe, {}},
      {"absolute inside", {{"$ABS/abs.txt", "in"}}, {}, "", {{"$D/abs.txt", "in"}}},
      {"dot-dot inside", {{"a/../b.txt", "b"}}, {}, "", {{"a/b.txt", "b"}}},
      {"resolves to D as a folder", {{"./", ""}, {"x.txt", "x"}}, {}, "", {{"x.txt", "x"}}},
      {"resolves to D as a file",
       {{"first.txt", "1"}, {".", "dot"}, {"last.txt", "2"}},
       {},
       "$ABS: Is a directory",
       {{"first.txt", "1"}}},
      {"a folder's parent", {{"a/..", "x"}}, {}, "", {{"a", "x"}}},
      {"sibling sharing D's name", {{"../D-evil/x", "bad"}}, {}, unsafe, {}},
      {"very long path", {{std::string(5000, 'n') + "/x", "bad"}}, {}, unsafe, {}},
      {"component too long", {{std::string(300, 'n') + ".txt", "bad"}}, {}, unsafe, {}},
      {"NUL cuts the name",
       {},
       {{.name = std::string("good.txt\0/../../evil", 20), .data = "d"}},
       "",
       {{"good.txt", "d"}}},
      {"NUL leaves no name",
       {},
       {{.name = std::string("\0../evil", 8), .data = "d"}},
       "$ABS: Is a directory",
       {}},
  };
#ifdef _WIN32  // Windows' names: see the hostile names of both formats
  cases.push_back(
      {"kept as cleaned on Windows", {{"ab:c?.txt", "w"}}, {}, "", {{"ab_c_.txt", "w"}}});
#else
  cases.push_back(
      {"through a link on disk", {{"ok.txt", "ok"}, {"L/x.txt", "bad"}}, {}, unsafe, {}});
  // The name resolves back into D; the cleaned path L/$D/x would go through the link.
  cases.push_back({"dot-dots hiding a link", {{"L/" + far_up() + "$D/x", "bad"}}, {}, unsafe, {}});
  cases.push_back(
      {"kept as written on this system", {{"a:b?.txt", "w"}}, {}, "", {{"a:b?.txt", "w"}}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Scene scene;
    const std::string d = below_root(scene.dest);
    if (c.raw.empty()) {
      std::vector<ZipEntry> entries = c.entries;
      for (ZipEntry& entry : entries)
        entry.name = replaced(replaced(entry.name, "$ABS", scene.dest), "$D", d);
      write_zip(scene.zip, entries);
    } else {
      write_file(scene.zip, raw_zip(c.raw));
    }
    const std::string root = scene.dir.path().string();
    const auto before = tree_of(root);

    EXPECT_EQ(scene.extract(), replaced(c.failure, "$ABS", scene.dest));

    std::map<std::string, std::string> written;
    for (const auto& [path, content] : c.written) {
      const std::string below = "D/" + replaced(path, "$D", d);
      if (below.ends_with('/'))
        written[below.substr(0, below.size() - 1)] = "folder";
      else
        written[below] = "file: " + content;
    }
    EXPECT_EQ(tree_of(root), with_added(before, written));
  }
}

#ifndef _WIN32  // symbolic links as POSIX systems make them
TEST_F(ZipExtraction, TheCleanedPathIsCheckedAsWellAsTheName) {
  const std::string name = "L/" + far_up() + dest.substr(1) + "/x";
  DestinationCheck check(dest);
  EXPECT_NO_THROW(check.check(name));  // on its own the name looks safe
  write_zip(zip, {{name, "bad"}});
  EXPECT_EQ(extract(), unsafe);
  EXPECT_EQ(tree_of(dir / "outside"),
            (std::map<std::string, std::string>{{"keep.txt", "file: keep"}}));
}
#endif

TEST_F(ZipExtraction, SymbolicLinkEntriesBecomeRegularFiles) {
  int error = 0;
  zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  const std::string target = "/etc/passwd";
  zip_int64_t index =
      zip_file_add(archive, "link", zip_source_buffer(archive, target.data(), target.size(), 0), 0);
  ASSERT_GE(index, 0);
  zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   (file_type::link | 0777u) << 16);
  ASSERT_EQ(zip_close(archive), 0);

  EXPECT_EQ(extract(), "");
  EXPECT_FALSE(fs::is_symlink(dest + "/link"));
  EXPECT_EQ(read_file(dest + "/link"), target);
}

TEST_F(ZipExtraction, FilesGetDefaultPermissionsAndTheTimeOfExtraction) {
  write_file(zip, raw_zip({{.name = "a.txt", .data = "a"}}));  // dated 1980-01-01
  EXPECT_EQ(extract(), "");
  struct stat info {};
  ASSERT_EQ(stat((dest + "/a.txt").c_str(), &info), 0);
#ifndef _WIN32  // POSIX permissions and the umask
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
#endif
  EXPECT_GT(info.st_mtime, 315'619'200);  // later than 1980-01-02: the stored date is not applied
}

// A ZIP with a plain entry a.txt and an entry b.txt made as `how` says; D already holds a file
// b.txt, which a failed extraction must leave as it was.
class DamagedZip : public ZipExtraction {
 protected:
  void SetUp() override {
    ZipExtraction::SetUp();
    write_file(dest + "/b.txt", "old");
  }

  // The ZIP of 7-Zip with b.txt encrypted (stored, so a wrong key shows as a CRC error).
  void write_encrypted(const std::string& method) {
    write_file(archives / "src/a.txt", "alpha");
    write_file(archives / "src/b.txt", std::string(3000, 's'));
    run_7z({"a", "-tzip", zip, "a.txt"}, archives / "src");
    run_7z({"a", "-tzip", "-mx=0", "-mem=" + method, "-pSECRET", zip, "b.txt"}, archives / "src");
  }

  // The first of many guesses that the reader's one-byte check accepts (`accepted`) or refuses.
  std::string wrong_password(bool accepted) {
    int error = 0;
    zip_t* archive = zip_open(zip.c_str(), ZIP_RDONLY, &error);
    const zip_int64_t index = zip_name_locate(archive, "b.txt", 0);
    std::string found;
    for (int i = 0; i < 5000 && found.empty(); ++i) {
      const std::string guess = "guess" + std::to_string(i);
      zip_file_t* file =
          zip_fopen_index_encrypted(archive, static_cast<zip_uint64_t>(index), 0, guess.c_str());
      if ((file != nullptr) == accepted) found = guess;
      if (file != nullptr) zip_fclose(file);
    }
    zip_discard(archive);
    return found;
  }

  void expect_only_a_written() {
    EXPECT_EQ(read_file(dest + "/a.txt"), "alpha");
    EXPECT_EQ(read_file(dest + "/b.txt"), "old");
    // a.txt, b.txt and L where links are made: no temporary file left
    EXPECT_EQ(tree_of(dest).size(), this_platform == Platform::windows ? 2u : 3u);
  }
};

TEST_F(DamagedZip, StoredDataFailingItsCrcLeavesNothing) {
  write_zip(zip, {{"a.txt", "alpha"}, {"b.txt", "soon damaged", true}});
  std::string bytes = read_file(zip);
  bytes[bytes.find("soon damaged")] = 'S';
  write_file(zip, bytes);
  EXPECT_EQ(extract(), "b.txt: CRC error");
  expect_only_a_written();
}

TEST_F(DamagedZip, DamagedCompressedDataLeavesNothing) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  write_zip(zip, {{"a.txt", "alpha"}, {"b.txt", text}});
  std::string bytes = read_file(zip);
  const std::size_t data = bytes.find("b.txt") + 5;  // the local header's name, then the data
  for (std::size_t i = data + 10; i < data + 40; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  write_file(zip, bytes);
  const std::string failure = extract();
  EXPECT_TRUE(failure == "b.txt: Zlib error: data error" || failure == "b.txt: CRC error")
      << failure;
  expect_only_a_written();
}

// Letters at random: Huffman codes shrink them to about 60%, and few matches are found.
std::string random_letters(std::size_t size) {
  std::mt19937 random(7);
  std::string letters(size, ' ');
  for (char& letter : letters) letter = static_cast<char>('a' + random() % 26);
  return letters;
}

// `content` as one raw Deflate stream, in two parts: its first `cut` bytes ended with a full
// flush, so that the second part starts a block on a byte boundary.
std::pair<std::string, std::string> deflated_in_two(const std::string& content, std::size_t cut) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  auto deflated = [&](std::string_view input, int flush) {
    std::string output(deflateBound(&stream, input.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, flush);
    output.resize(output.size() - stream.avail_out);
    return output;
  };
  std::pair<std::string, std::string> parts;
  parts.first = deflated(std::string_view(content).substr(0, cut), Z_FULL_FLUSH);
  parts.second = deflated(std::string_view(content).substr(cut), Z_FINISH);
  deflateEnd(&stream);
  return parts;
}

// Entries too large to inflate whole are read and inflated piece by piece; here the damage comes
// after several pieces. Extraction says what is wrong as for small entries; the test names the
// entry as damaged, or gives zlib's text.
TEST_F(DamagedZip, LargeDeflatedEntriesDamagedPastTheirFirstMegabytes) {
  const std::string content = random_letters(6 << 20);
  const auto [head, tail] = deflated_in_two(content, 5 << 20);
  std::string changed = content;
  changed[5 << 20] = '!';
  struct Case {
    const char* label;
    std::string declared;  // the data whose CRC-32 and size the headers give
    std::string deflated;
    const char* extracted;
    const char* tested;
  };
  const Case cases[] = {
      {"a block of the reserved type", content, head + '\x07' + tail,
       "b.txt: Zlib error: data error", "Zlib error: data error"},
      {"the stream cut before its end", content, head, "b.txt: CRC error",
       "Damaged file found: b.txt"},
      {"the CRC-32 of other data", changed, head + tail, "b.txt: CRC error",
       "Damaged file found: b.txt"},
      {"a smaller size", content.substr(0, 5 << 20), head + tail,
       "b.txt: the data is longer than the archive declares", "Damaged file found: b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(zip, raw_zip({{.name = "a.txt", .data = "alpha"},
                             {.name = "b.txt", .data = c.declared, .deflated = c.deflated}}));
    EXPECT_EQ(extract(), c.extracted);
    expect_only_a_written();
    EXPECT_EQ(failure_text([&] { jobs::test_archive(zip); }), c.tested);
  }
}

TEST_F(DamagedZip, TruncatedArchiveWritesNothing) {
  write_zip(zip, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const std::string bytes = read_file(zip);
  write_file(zip, bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(extract(), "Not a zip archive");
  EXPECT_EQ(read_file(dest + "/b.txt"), "old");
  EXPECT_FALSE(fs::exists(dest + "/a.txt"));
}

TEST_F(DamagedZip, WrongPasswordRefusedByTheHeaderCheck) {
  write_encrypted("ZipCrypto");
  const std::string guess = wrong_password(false);
  ASSERT_FALSE(guess.empty());
  EXPECT_EQ(extract(std::nullopt, guess), "b.txt: Wrong password provided");
  expect_only_a_written();
  EXPECT_EQ(extract(), "b.txt: No password provided");
  expect_only_a_written();
}

TEST_F(DamagedZip, WrongPasswordPassingTheHeaderCheckLeavesNothing) {
  write_encrypted("ZipCrypto");
  const std::string guess = wrong_password(true);
  ASSERT_FALSE(guess.empty());
  EXPECT_EQ(extract(std::nullopt, guess), "b.txt: CRC error");
  expect_only_a_written();

  EXPECT_EQ(extract(std::nullopt, "SECRET"), "");
  EXPECT_EQ(read_file(dest + "/b.txt"), std::string(3000, 's'));
}

// libzip 1.7.3 fails 7-Zip's AES entries of 20 bytes or more with a false CRC error.
TEST_F(DamagedZip, AesEntriesOfSevenZip) {
  write_encrypted("AES256");
  write_file(archives / "src/c.bin", std::string("tiny"));
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 2654435761u);
  write_file(archives / "src/d.bin", big);
  run_7z({"a", "-tzip", "-mem=AES256", "-pSECRET", zip, "c.bin", "d.bin"}, archives / "src");

  EXPECT_EQ(extract(std::nullopt, "wrong"), "b.txt: Incorrect passphrase");
  expect_only_a_written();

  EXPECT_EQ(extract(std::nullopt, "SECRET"), "");
  EXPECT_EQ(read_file(dest + "/b.txt"), std::string(3000, 's'));
  EXPECT_EQ(read_file(dest + "/c.bin"), "tiny");
  EXPECT_EQ(read_file(dest + "/d.bin"), big);
  // Selected alone, out of the archive's order.
  fs::remove(dest + "/c.bin");
  EXPECT_EQ(extract(std::vector<std::string>{"d.bin", "c.bin"}, "SECRET"), "");
  EXPECT_EQ(read_file(dest + "/c.bin"), "tiny");
}

// Two threads extract side by side; still every entry before the failing one is written and
// none after it, not even the folders that entries after it were to go into.
TEST_F(ZipExtraction, AFailureKeepsExactlyTheEntriesBeforeIt) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i > 150 ? "d%03d/f%03d.txt" : "f%03d.txt", i, i);
    std::string content = i == 5 ? std::string(4 << 20, 'b') : "content " + std::string(name);
    entries.push_back({name, content, true});
  }
  write_zip(zip, entries);
  std::string bytes = read_file(zip);
  bytes[bytes.find("content f150.txt")] = 'C';
  write_file(zip, bytes);

  EXPECT_EQ(extract(), "f150.txt: CRC error");
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(fs::exists(dest + "/" + entries[i].name), i < 150) << entries[i].name;
  // The 150 files, and L where links are made.
  EXPECT_EQ(tree_of(dest).size(), this_platform == Platform::windows ? 150u : 151u);
}

TEST_F(ZipExtraction, ChosenNamesIncludingAFolderRowAndRepeatedNames) {
  write_file(zip, raw_zip({{.name = "docs/"},
                           {.name = "docs/a.txt", .data = "a"},
                           {.name = "same.txt", .data = "one"},
                           {.name = "other.txt", .data = "other"},
                           {.name = "same.txt", .data = "two"}}));
  struct Case {
    std::optional<std::vector<std::string>> names;
    std::map<std::string, std::string> tree;  // D afterwards, L left out
  };
  const std::vector<Case> cases = {
      {std::vector<std::string>{"docs/"}, {{"docs", "folder"}}},
      {std::vector<std::string>{"docs/a.txt"}, {{"docs", "folder"}, {"docs/a.txt", "file: a"}}},
      {std::vector<std::string>{"same.txt"}, {{"same.txt", "file: two"}}},
      {std::nullopt,
       {{"docs", "folder"},
        {"docs/a.txt", "file: a"},
        {"same.txt", "file: two"},
        {"other.txt", "file: other"}}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dest);
    fs::create_directories(dest);
    EXPECT_EQ(extract(c.names), "");
    EXPECT_EQ(tree_of(dest), c.tree) << (c.names ? c.names->front() : "all");
  }
  fs::remove_all(dest);
  EXPECT_EQ(extract(std::vector<std::string>{"other.txt", "missing.txt"}),
            "No entry named \"missing.txt\" in the archive.");
  EXPECT_FALSE(fs::exists(dest));
}

// A self-extractor carries a program in front of the archive.
TEST_F(ZipExtraction, AnArchiveBehindAStub) {
  write_zip(zip, {{"a.txt", "alpha"}, {"big.bin", std::string(600000, 'z')}});
  write_file(zip, std::string(5000, '\x7f') + read_file(zip));
  EXPECT_EQ(extract(), "");
  EXPECT_EQ(read_file(dest + "/a.txt"), "alpha");
  EXPECT_EQ(read_file(dest + "/big.bin"), std::string(600000, 'z'));
}

TEST_F(ZipExtraction, ExistingFilesAreReplaced) {
  write_file(dest + "/a.txt", "old");
  write_zip(zip, {{"a.txt", "new"}});
  EXPECT_EQ(extract(), "");
  EXPECT_EQ(read_file(dest + "/a.txt"), "new");
}

TEST(ZipMemberRelativePath, CleanUpOnBothPlatforms) {
  struct Case {
    std::string name;
    std::string posix;
    std::string windows;
  };
  const std::vector<Case> cases = {
      {"a/b.txt", "a/b.txt", "a\\b.txt"},
      {"/etc/passwd", "etc/passwd", "etc\\passwd"},
      {"../../x", "x", "x"},
      {"a/./b//c/", "a/b/c", "a\\b\\c"},
      {"a/../b.txt", "a/b.txt", "a\\b.txt"},
      {"C:/Windows/x", "C:/Windows/x", "Windows\\x"},
      {"C:x", "C:x", "x"},
      {"a\\b", "a\\b", "a\\b"},
      {"..\\..\\x", "..\\..\\x", "x"},
      {"a<b>c:d|e\"f?g*h.txt", "a<b>c:d|e\"f?g*h.txt", "a_b_c_d_e_f_g_h.txt"},
      {"name. . /file. ", "name. . /file. ", "name\\file"},
      {"dots.../ /x", "dots.../ /x", "dots\\x"},
      {"...", "...", ""},
      {".", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zip_member_relative_path(c.name, Platform::posix), c.posix) << c.name;
    EXPECT_EQ(zip_member_relative_path(c.name, Platform::windows), c.windows) << c.name;
  }
}

}  // namespace
}  // namespace ombrix::testing
