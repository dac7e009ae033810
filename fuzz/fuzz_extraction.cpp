// Extraction of any file into a scratch folder, then a look at what it left on disk: nothing
// beside the destination, no link under it that leads out of it, and no bomb's worth of data.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "archive/formats.h"
#include "archive/jobs.h"
#include "fuzz/fuzz_input.h"

namespace {

namespace fs = std::filesystem;
using ombrix::fuzz::violation;

// Inputs are at most 1 MiB (scripts/fuzz), so more than 256 MiB left on disk by members that
// declare their sizes (ZIP and TAR) is a decompression bomb as far as fuzzing goes. Counted in
// allocated blocks: a sparse member's holes cost nothing. A single compressed stream declares no
// size: its output is bounded by the free space alone, as a decompressor's is.
constexpr std::uintmax_t disk_use_limit = std::uintmax_t{256} << 20;

std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += " \"" + name + "\"";
  return text;
}

bool is_inside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Every symbolic link under `dest` resolves inside it, every file with more than one name has
// all of them under `dest`, and the files take no more than the limit on disk.
void check_tree(const fs::path& dest, bool sizes_declared) {
  const fs::path real_dest = fs::canonical(dest);
  struct Names {
    nlink_t found = 0;
    nlink_t total = 0;
    std::string one;
  };
  std::map<std::pair<dev_t, ino_t>, Names> linked_files;
  std::uintmax_t disk_use = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dest)) {
    struct stat info;
    if (lstat(entry.path().c_str(), &info) != 0)
      violation("cannot examine " + entry.path().string());
    if (S_ISLNK(info.st_mode)) {
      std::error_code error;
      const fs::path target =
          fs::weakly_canonical(entry.path().parent_path() / fs::read_symlink(entry.path()), error);
      if (error || !is_inside(target, real_dest))
        violation("extraction left " + entry.path().string() + " linking out to " +
                  (error ? error.message() : target.string()));
      continue;
    }
    disk_use += static_cast<std::uintmax_t>(info.st_blocks) * 512;
    if (!S_ISDIR(info.st_mode) && info.st_nlink > 1) {
      Names& names = linked_files[{info.st_dev, info.st_ino}];
      ++names.found;
      names.total = info.st_nlink;
      names.one = entry.path().string();
    }
  }
  for (const auto& [file, names] : linked_files) {
    if (names.found < names.total)
      violation("extraction left " + names.one + " hard-linked to a file outside the destination");
  }
  if (sizes_declared && disk_use > disk_use_limit)
    violation("extraction left " + std::to_string(disk_use >> 20) + " MiB on disk");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ombrix::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ombrix::fuzz::InputArchive archive(data, size);
  const fs::path parent = ombrix::fuzz::work_folder() / "P";
  const fs::path dest = parent / "D";
  fs::create_directories(dest);
  const std::set<std::string> work_before = ombrix::fuzz::entry_names(ombrix::fuzz::work_folder());

  ombrix::fuzz::refused_only_by_failure(
      [&] { ombrix::jobs::extract({archive.path(), dest.string(), std::nullopt, std::nullopt}); });

  const std::set<std::string> work_after = ombrix::fuzz::entry_names(ombrix::fuzz::work_folder());
  if (work_after != work_before)
    violation("extraction changed the archive's folder:" + joined(work_after));
  const std::set<std::string> beside_dest = ombrix::fuzz::entry_names(parent);
  if (beside_dest != std::set<std::string>{"D"})
    violation("extraction wrote beside the destination:" + joined(beside_dest));
  check_tree(dest, ombrix::archive_kind(archive.path()) != ombrix::ArchiveKind::single_stream);
  fs::remove_all(parent);
  return 0;
}
