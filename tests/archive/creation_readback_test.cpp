// New ZIP and TAR.GZ archives, their data compressed on every core piece by piece, read back byte
// for byte by every reader at hand, at the sizes where the pieces meet: up to 4 MiB a file is
// compressed whole, beyond that in blocks of 1 MiB that join into one stream, as the TAR.GZ's
// one gzip stream is.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "archive/jobs.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include "engine/child_process.h"
#include "engine/path_search.h"
#endif

namespace ombrix::testing {
namespace {

constexpr std::uint64_t MiB = 1 << 20;

struct Size {
  const char* name;
  std::uint64_t bytes;
  bool random = false;  // else text that compresses, with matches across the blocks' seams
};

const std::vector<Size> sizes = {
    {"empty", 0},
    {"one-byte", 1},
    {"largest-whole", 4 * MiB},
    {"whole-less-one", 4 * MiB - 1},
    {"blocks-and-one-byte", 4 * MiB + 1},
    {"five-whole-blocks", 5 * MiB},
    {"several-blocks", 9 * MiB + 4321},
    {"incompressible", 6 * MiB + 7, true},
};

std::string content_of(const Size& size) {
  std::mt19937 random(static_cast<std::uint32_t>(size.bytes));
  std::string bytes;
  if (size.random) {
    bytes.resize(size.bytes);
    for (char& byte : bytes) byte = static_cast<char>(random());
  } else {
    while (bytes.size() < size.bytes)
      bytes += "line " + std::to_string(random() % 5000) + " of a file that compresses\n";
    bytes.resize(size.bytes);
  }
  return bytes;
}

// Contents by name, told by size and CRC-32: a difference shows without megabytes of output.
using Digests = std::map<std::string, std::string>;

std::string digest(const std::string& content) {
  char text[64];
  std::snprintf(
      text, sizeof text, "%zu bytes, CRC %08lx", content.size(),
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  return text;
}

// The files of a tree as tree_of gives it, by their path below it.
Digests files_in(const std::string& root) {
  Digests files;
  for (const auto& [path, what] : tree_of(root))
    if (what.starts_with("file: ")) files[path] = digest(what.substr(6));
  return files;
}

TEST(CreationReadBack, EveryReaderGetsEveryByteBack) {
  TempDir dir;
  Digests expected;
  for (const Size& size : sizes) {
    const std::string content = content_of(size);
    write_file(dir / (std::string("in/") + size.name), content);
    expected[std::string("in/") + size.name] = digest(content);
  }
  const std::string zip = dir / "out.zip";
  const std::string tar_gz = dir / "out.tar.gz";
  jobs::create_zip(zip, {dir / "in"}, std::nullopt);
  jobs::create_tar_gz(tar_gz, {dir / "in"});

  Digests libzip;
  for (const StoredEntry& entry : read_zip(zip)) libzip[entry.name] = digest(entry.content);
  EXPECT_EQ(libzip, expected) << "libzip";
  Digests libarchive;
  for (const StoredMember& member : read_tar(tar_gz))
    if (!member.name.ends_with('/')) libarchive[member.name] = digest(member.content);
  EXPECT_EQ(libarchive, expected) << "libarchive";
  // Our own extraction: entries up to 4 MiB inflated whole, larger ones as a stream.
  jobs::extract({zip, dir / "ombrix", std::nullopt, std::nullopt});
  EXPECT_EQ(files_in(dir / "ombrix"), expected) << "ombrix extract";

#ifndef _WIN32  // the peers are programs of POSIX systems
  const auto run = [&](const std::string& program, const std::vector<std::string>& arguments) {
    const std::optional<std::string> path = find_on_search_path(program);
    if (!path) {
      ADD_FAILURE() << "the tests need " << program << " on the search path";
      return std::string();
    }
    const ChildOutcome outcome = run_child(*path, arguments);
    EXPECT_EQ(outcome.exit_code, 0u) << program << ": " << outcome.out << outcome.err;
    return outcome.out;
  };
  run("unzip", {"-tq", zip});
  run("gzip", {"-t", tar_gz});
  for (const auto& [archive, into] :
       {std::pair{zip, dir / "bsdtar-zip"}, std::pair{tar_gz, dir / "bsdtar-tar-gz"}}) {
    std::filesystem::create_directories(into);
    run("bsdtar", {"-xf", archive, "-C", into});
    EXPECT_EQ(files_in(into), expected) << "bsdtar -x " << archive;
  }
  // zipfile checks each entry's CRC-32 as it reads it, gzip the stream's at its end.
  const char* const python_check = R"(
import os, sys, tarfile, zipfile
zip_path, tar_path, root = sys.argv[1:]
def same(name, data):
    with open(os.path.join(root, name), 'rb') as f:
        return f.read() == data
with zipfile.ZipFile(zip_path) as z:
    print('zipfile', sum(same(i.filename, z.read(i)) for i in z.infolist()))
with tarfile.open(tar_path, 'r:gz') as t:
    print('tarfile', sum(same(m.name, t.extractfile(m).read()) for m in t if m.isfile()))
)";
  const std::string count = std::to_string(sizes.size());
  EXPECT_EQ(run("python3", {"-c", python_check, zip, tar_gz, dir.path().string()}),
            "zipfile " + count + "\ntarfile " + count + "\n");
#endif
}

}  // namespace
}  // namespace ombrix::testing
