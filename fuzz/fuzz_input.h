#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "base/failure.h"

// What every fuzz target shares: the process set-up, the input saved as an archive file, the
// rule that a refused input is a Failure and nothing else, and a mutator (LLVMFuzzerCustomMutator
// in fuzz_input.cpp) that mends TAR header checksums after libFuzzer's own mutations.
namespace ombrix::fuzz {

// Once per process, from LLVMFuzzerInitialize: the program's own set-up, a work folder of the
// process's own under the temporary folder, and a search path holding only an empty folder, so
// no 7-Zip or WinRAR is ever found and the engine formats must fail without running anything.
void set_up();

// The folder holding this process's files; removed at exit.
const std::filesystem::path& work_folder();

// The names of the entries directly inside `folder`.
std::set<std::string> entry_names(const std::filesystem::path& folder);

// The fuzzer's input saved in the work folder: its first byte picks the file name, since the
// name alone decides single streams (".gz", ".bz2", ".xz") and the engine formats; the rest is
// the content. Removed again by the destructor.
class InputArchive {
 public:
  InputArchive(const std::uint8_t* data, std::size_t size);
  ~InputArchive();
  InputArchive(const InputArchive&) = delete;
  InputArchive& operator=(const InputArchive&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs a job on the input: Failure is how Ombrix refuses bad input, so it is swallowed; any
// other exception leaves the target and ends the process as a finding.
template <class Job>
void refused_only_by_failure(Job job) {
  try {
    job();
  } catch (const Failure&) {
  }
}

// Prints what broke and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void violation(const std::string& what);

}  // namespace ombrix::fuzz
