#include "fuzz/fuzz_input.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "base/process_setup.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace ombrix::fuzz {
namespace fs = std::filesystem;
namespace {

// Indexed by the input's first byte modulo their count. fuzz/make-seeds keeps the same order.
constexpr std::array<std::string_view, 14> input_names{
    "a.zip", "a.tar", "a.tar.gz", "a.tgz", "a.tar.bz2", "a.tar.xz", "a.tar.zst",
    "a.gz",  "a.bz2", "a.xz",     "a.7z",  "a",         ".gz",      "a.csv.BZ2"};

fs::path work;

// Stores a fresh checksum in every block of a plain TAR that carries the "ustar" magic, so a
// mutated header is read rather than refused at its checksum.
void mend_tar_checksums(std::uint8_t* content, std::size_t size) {
  constexpr std::size_t block = 512;
  constexpr std::size_t checksum = 148;  // 8 bytes
  constexpr std::size_t magic = 257;
  for (std::size_t start = 0; start + block <= size; start += block) {
    std::uint8_t* header = content + start;
    if (std::memcmp(header + magic, "ustar", 5) != 0) continue;
    unsigned sum = 8 * ' ';
    for (std::size_t i = 0; i < block; ++i)
      if (i < checksum || i >= checksum + 8) sum += header[i];
    std::snprintf(reinterpret_cast<char*>(header + checksum), 8, "%06o", sum);
    header[checksum + 7] = ' ';
  }
}

}  // namespace

void set_up() {
  set_up_process();
  std::string folder = (fs::temp_directory_path() / "ombrix-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) violation("cannot make the work folder " + folder);
  work = folder;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  });
  const fs::path no_programs = work / "no-programs";
  fs::create_directory(no_programs);
  setenv("PATH", no_programs.c_str(), 1);
}

const fs::path& work_folder() { return work; }

std::set<std::string> entry_names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

InputArchive::InputArchive(const std::uint8_t* data, std::size_t size) {
  std::size_t name = 0;
  if (size > 0) {
    name = data[0] % input_names.size();
    ++data;
    --size;
  }
  path_ = (work / input_names[name]).string();
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) violation("cannot write the input to " + path_);
}

InputArchive::~InputArchive() {
  std::error_code ignored;  // a destructor must not throw; the next input has a file of its own
  fs::remove(path_, ignored);
}

void violation(const std::string& what) {
  std::fprintf(stderr, "==ombrix-fuzz== %s\n", what.c_str());
  std::abort();
}

}  // namespace ombrix::fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t max_size, unsigned int) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (size > 1) ombrix::fuzz::mend_tar_checksums(data + 1, size - 1);
  return size;
}
