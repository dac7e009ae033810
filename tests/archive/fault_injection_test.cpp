// Disk-full, I/O errors, short and interrupted writes made to happen half-way through every job
// that writes a file, through the system-call seam: a failure names the file being written and
// leaves what stood there before untouched with nothing beside it; short and interrupted writes
// are continued and the job succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "archive/jobs.h"
#include "base/paths.h"
#include "base/system_calls.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

using Names = std::vector<std::string>;

constexpr const char* passed = "Archive test passed. No errors were found.";

// Disarms the fault when the job ends, also when it throws: the fixtures and the checks after
// it must write and read undisturbed.
struct ArmedFault {
  explicit ArmedFault(const sys::Fault& fault) { sys::arm_fault(fault); }
  ~ArmedFault() { sys::disarm_fault(); }
  ArmedFault(const ArmedFault&) = delete;
  ArmedFault& operator=(const ArmedFault&) = delete;
};

// 3 MiB that no compressor shrinks, so that every job writes it in several calls.
const std::string& content() {
  static const std::string bytes = incompressible(3 << 20);
  return bytes;
}

// Equal bytes, reported by size and first difference rather than dumped whole.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << got.size() << " bytes instead of " << expected.size() << ", first difference at " << at;
}

// One job that writes a file in the folder out/ below the test folder, where an older file of
// the same name stands.
struct Job {
  const char* name;
  // The seam call its output goes through, and the one of them half-way through the output.
  // The failing faults prove that this call is made: the succeeding ones use the same number.
  sys::Call call;
  std::uint64_t nth;
  std::string output;  // in out/
  bool extracts;       // into out/, which names the output by joining it to the folder
  // Writes the input below `root` and the older file at out/`output`.
  std::function<void(const std::string& root)> make;
  std::function<void(const std::string& root)> run;
  // big.bin's bytes as the output holds them.
  std::function<std::string(const std::string& path)> content_of;
};

std::ostream& operator<<(std::ostream& out, const Job& job) { return out << job.name; }

std::string extracted(const std::string& path) { return read_file(path); }

std::string zipped(const std::string& path) {
  EXPECT_EQ(jobs::test_archive(path), passed);
  const std::vector<StoredEntry> entries = read_zip(path);
  if (entries.size() != 1 || entries[0].name != "big.bin") return "not just big.bin";
  return entries[0].content;
}

std::string tarred(const std::string& path) {
  EXPECT_EQ(jobs::test_archive(path), passed);
  const std::vector<StoredMember> members = read_tar(path);
  if (members.size() != 1 || members[0].name != "big.bin") return "not just big.bin";
  return members[0].content;
}

void extract_into_out(const std::string& root, const std::string& archive) {
  jobs::extract({root + "/in/" + archive, root + "/out", std::nullopt, std::nullopt});
}

// The older file an extraction must not replace unless it succeeds.
void older_extracted_file(const std::string& root) {
  write_file(root + "/out/big.bin", "the big.bin of an earlier extraction");
}

const std::vector<Job>& all_jobs() {
  static const std::vector<Job> jobs = {
      // Each entry is read in pieces of 256 KiB and written one piece a call.
      {"ZipExtraction", sys::Call::write, 6, "big.bin", true,
       [](const std::string& root) {
         write_zip(root + "/in/a.zip", {{"big.bin", content()}});
         older_extracted_file(root);
       },
       [](const std::string& root) { extract_into_out(root, "a.zip"); }, extracted},
      // Data blocks are written at their offsets, as libarchive hands them over.
      {"TarGzExtraction", sys::Call::pwrite, 3, "big.bin", true,
       [](const std::string& root) {
         write_tar(root + "/in/a.tar.gz", {{"big.bin", content()}}, TarCompression::gzip);
         older_extracted_file(root);
       },
       [](const std::string& root) { extract_into_out(root, "a.tar.gz"); }, extracted},
      // Written a decompressed piece of up to 1 MiB a call.
      {"SingleStreamExtraction", sys::Call::write, 2, "big.bin", true,
       [](const std::string& root) {
         write_compressed(root + "/in/big.bin.gz", content(), TarCompression::gzip);
         older_extracted_file(root);
       },
       [](const std::string& root) { extract_into_out(root, "big.bin.gz"); }, extracted},
      // libzip's output is gathered and written at its offsets up to 1 MiB a call; the entry's
      // header is written again once its sizes are known.
      {"ZipCreation", sys::Call::pwrite, 3, "archive.zip", false,
       [](const std::string& root) {
         write_file(root + "/in/big.bin", content());
         write_zip(root + "/out/archive.zip", {{"older.txt", "an older archive"}});
       },
       [](const std::string& root) {
         jobs::create_zip(root + "/out/archive.zip", {root + "/in/big.bin"}, std::nullopt);
       },
       zipped},
      // The compressor thread writes 256 KiB of gzip output a call. 3 MiB are handed to it before
      // it writes much, so the failure comes to light only when the stream is finished.
      {"TarGzCreation", sys::Call::write, 6, "archive.tar.gz", false,
       [](const std::string& root) {
         write_file(root + "/in/big.bin", content());
         write_tar(root + "/out/archive.tar.gz", {{"older.txt", "an older archive"}},
                   TarCompression::gzip);
       },
       [](const std::string& root) {
         jobs::create_tar_gz(root + "/out/archive.tar.gz", {root + "/in/big.bin"});
       },
       tarred},
  };
  return jobs;
}

// The test folder with empty in/ and out/ in it.
std::string make_folders(const TempDir& dir) {
  std::filesystem::create_directory(dir / "in");
  std::filesystem::create_directory(dir / "out");
  return dir.path().string();
}

class FaultDuringJob : public ::testing::TestWithParam<Job> {};

TEST_P(FaultDuringJob, FailsNamingItsOutputAndLeavesTheOlderFileAlone) {
  const Job& job = GetParam();
  struct Case {
    const char* what;
    sys::Fault fault;
    const char* cause;  // the system's text after the file's name
  };
  const std::vector<Case> cases = {
      {"the disk fills up",
       {.call = job.call, .nth = job.nth, .error = ENOSPC},
       "No space left on device"},
      {"the disk stays full",
       {.call = job.call, .nth = job.nth, .error = ENOSPC, .every_later = true},
       "No space left on device"},
      {"an I/O error", {.call = job.call, .nth = job.nth, .error = EIO}, "Input/output error"},
      // The complete file already has its hidden name here: that name must go too.
      {"the rename into place fails",
       {.call = sys::Call::rename, .nth = 1, .error = EIO},
       "Input/output error"},
#ifdef EDQUOT  // Windows' runtime knows no quota error
      {"the quota runs out",
       {.call = job.call, .nth = job.nth, .error = EDQUOT},
       "Disk quota exceeded"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string root = make_folders(dir);
    job.make(root);
    const std::string output = root + "/out/" + job.output;
    const std::string older = read_file(output);
    const std::string shown = job.extracts ? join_path(root + "/out", job.output) : output;

    std::string text;
    {
      const ArmedFault armed(c.fault);
      text = failure_text([&] { job.run(root); });
    }

    EXPECT_EQ(text, shown + ": " + c.cause);
    EXPECT_TRUE(same_bytes(read_file(output), older));
    EXPECT_EQ(folder_names(root + "/out"), Names{job.output});
  }
}

TEST_P(FaultDuringJob, ShortAndInterruptedWritesAreContinued) {
  const Job& job = GetParam();
  struct Case {
    const char* what;
    sys::Fault fault;
  };
  const std::vector<Case> cases = {
      {"one short write", {.call = job.call, .nth = job.nth, .short_transfer = true}},
      {"every write short from then on",
       {.call = job.call, .nth = job.nth, .short_transfer = true, .every_later = true}},
      {"an interrupted write", {.call = job.call, .nth = job.nth, .error = EINTR}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string root = make_folders(dir);
    job.make(root);

    std::string text;
    {
      const ArmedFault armed(c.fault);
      text = failure_text([&] { job.run(root); });
    }

    EXPECT_EQ(text, "");
    const std::string output = root + "/out/" + job.output;
    EXPECT_TRUE(same_bytes(job.content_of(output), content()));
    EXPECT_EQ(folder_names(root + "/out"), Names{job.output});
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWritingJob, FaultDuringJob, ::testing::ValuesIn(all_jobs()),
                         [](const ::testing::TestParamInfo<Job>& info) { return info.param.name; });

}  // namespace
}  // namespace ombrix::testing
