// Cancelled jobs: they stop with "Cancelled", keep what was complete, leave nothing half-written
// under a final name, and a creation leaves the old destination as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

#include "archive/jobs.h"
#include "base/failure.h"
#include "tests/archive/extraction_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

// Runs `job` and cancels it once it has reported `after` units of work done (at once when 0).
// Gives the failure's kind, or nothing when the job ended first.
std::optional<Failure::Kind> cancelled_after(std::uint64_t after,
                                             const std::function<void(JobControl&)>& job) {
  JobControl control;
  if (after == 0) control.cancel();
  std::atomic<bool> finished{false};
  std::thread watcher([&] {
    while (!finished && !control.cancelled()) {
      if (control.snapshot().done >= after) control.cancel();
      std::this_thread::yield();
    }
  });
  std::optional<Failure::Kind> kind;
  try {
    job(control);
  } catch (const Failure& failure) {
    kind = failure.kind();
  }
  finished = true;
  watcher.join();
  return kind;
}

// Hidden names are what an unfinished file or a staging folder would leave.
bool has_hidden_names(const std::string& folder) {
  for (const auto& [path, what] : tree_of(folder))
    if (fs::path(path).filename().string().starts_with(".")) return true;
  return false;
}

// Bytes no compressor shrinks, so progress counted in compressed bytes moves with them.
std::string incompressible(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TEST(Cancel, ExtractionKeepsWholeMembersAndNothingHalfWritten) {
  TempDir dir;
  const std::string big = incompressible(32 << 20);  // many pieces: the cancel meets it half-way
  std::vector<ZipEntry> entries = {{"first.txt", "first"}, {"big.bin", big}, {"last.txt", "l"}};
  write_zip(dir / "a.zip", entries);
  write_tar(dir / "a.tar.gz", {{"first.txt", "first"}, {"big.bin", big}, {"last.txt", "l"}},
            TarCompression::gzip);
  for (const char* archive : {"a.zip", "a.tar.gz"}) {
    const std::string dest = dir / (std::string("out-") + archive);
    const std::optional<Failure::Kind> kind = cancelled_after(1 << 20, [&](JobControl& control) {
      jobs::extract({dir / archive, dest, std::nullopt, std::nullopt}, control);
    });
    EXPECT_EQ(kind, Failure::Kind::cancelled) << archive;
    for (const auto& [path, what] : tree_of(dest)) {
      const std::string content = what.substr(std::string("file: ").size());
      EXPECT_TRUE(content == "first" || content == big) << archive << ": " << path;
    }
    EXPECT_FALSE(fs::exists(dest + "/last.txt")) << archive;
    EXPECT_FALSE(has_hidden_names(dest)) << archive;
  }
}

TEST(Cancel, CreationLeavesTheOldArchiveAsItWas) {
  TempDir dir;
  write_file(dir / "src/a.txt", incompressible(16 << 20));  // compressed for a while
  write_file(dir / "src/b.txt", "b");
  const std::vector<std::string> sources = {dir / "src/a.txt", dir / "src/b.txt"};
  using Create = std::function<void(const std::string&, JobControl&)>;
  const std::vector<std::pair<std::string, Create>> creations = {
      {"old.zip",
       [&](const std::string& dest, JobControl& c) { jobs::create_zip(dest, sources, {}, c); }},
      {"old.tar.gz",
       [&](const std::string& dest, JobControl& c) { jobs::create_tar_gz(dest, sources, c); }},
      {"folder.zip",
       [&](const std::string& dest, JobControl& c) { jobs::compress_folder(dir / "src", dest, c); }},
  };
  for (const auto& [name, create] : creations) {
    const std::string dest = dir / ("out/" + name);
    write_file(dest, "the old archive");
    EXPECT_EQ(cancelled_after(1 << 20, [&](JobControl& c) { create(dest, c); }),
              Failure::Kind::cancelled)
        << name;
    EXPECT_TRUE(read_file(dest) == "the old archive") << name;
    EXPECT_FALSE(has_hidden_names(dir / "out")) << name;
  }
}

// An engine is ended when its job is cancelled; what it wrote goes with its hidden folder or
// file, and the old archive stays.
TEST(Cancel, EngineRunsAreEndedAndLeaveNothing) {
  TempDir dir;
  TempDir bin;
  ScopedEnv path("PATH", bin.path().string());
  write_fake_engine(bin / "7z", {.writes = {{"half.txt", "half"}, {"", "half an archive"}},
                                 .wait_ms = 60000});
  write_file(dir / "a.7z", "handed to the engine");
  write_file(dir / "out/new.7z", "the old archive");

  const auto cancelled_soon = [](const std::function<void(JobControl&)>& job) {
    JobControl control;
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      control.cancel();
    });
    std::optional<Failure::Kind> kind;
    try {
      job(control);
    } catch (const Failure& failure) {
      kind = failure.kind();
    }
    canceller.join();
    return kind;
  };
  EXPECT_EQ(cancelled_soon([&](JobControl& c) {
              jobs::extract({dir / "a.7z", dir / "out", std::nullopt, std::nullopt}, c);
            }),
            Failure::Kind::cancelled);
  EXPECT_EQ(cancelled_soon([&](JobControl& c) {
              jobs::create_7z(program_path(bin / "7z"), dir / "out/new.7z", {dir / "a.7z"}, {}, c);
            }),
            Failure::Kind::cancelled);
  EXPECT_EQ(cancelled_soon([&](JobControl& c) { jobs::test_archive(dir / "a.7z", {}, c); }),
            Failure::Kind::cancelled);
  EXPECT_EQ(tree_of(dir / "out"),
            (std::map<std::string, std::string>{{"new.7z", "file: the old archive"}}));
}

}  // namespace
}  // namespace ombrix::testing
