#include "archive/tar/tar_extract.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <unordered_set>

#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/folder_maker.h"
#include "archive/tar/tar_reader.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {
namespace {

const char* const link_text = "Archive contains a link that cannot be safely extracted.";

// Symbolic and hard links, also those a pax header declares for a member of another type.
bool is_link(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_symlink(entry) != nullptr ||
         archive_entry_hardlink(entry) != nullptr;
}

struct ChosenMember {
  std::size_t position;  // in archive order, counting every member
  std::string name;
};

// Pass 1: every header, each chosen member checked before anything is written.
std::vector<ChosenMember> check_members(const std::string& archive_path, const std::string& dest,
                                        const std::optional<std::vector<std::string>>& names) {
  const bool every_member = !names || names->empty();
  std::unordered_set<std::string> wanted;
  if (!every_member) wanted.insert(names->begin(), names->end());
  DestinationCheck check(dest);
  std::vector<ChosenMember> chosen;
  LibarchiveReader reader = open_tar(archive_path);
  archive_entry* entry = nullptr;
  for (std::size_t position = 0; next_tar_header(reader, entry); ++position) {
    std::string name = tar_member_name(entry);
    if (!every_member && !wanted.contains(name)) continue;
    const bool names_destination = check.check(name) == check.real_destination();
    if (is_link(entry)) throw Failure(link_text);
    // Only a folder member may name the destination itself ("." or "a/.."): a file there would
    // be written over D, its temporary copy beside D, outside it.
    if (names_destination && archive_entry_filetype(entry) != AE_IFDIR)
      throw system_failure(EISDIR, dest);
    chosen.push_back({position, std::move(name)});
  }
  return chosen;
}

timespec modification_time(archive_entry* entry) {
  return {.tv_sec = archive_entry_mtime(entry), .tv_nsec = archive_entry_mtime_nsec(entry)};
}

void write_file(LibarchiveReader& reader, archive_entry* entry, const std::string& target,
                FolderMaker& folders) {
  folders.make(parent_folder(target));
  AtomicFile file(target);
  reader.read_data([&](std::string_view piece) { file.write(piece.data(), piece.size()); });
  file.set_mode(safe_file_mode(archive_entry_perm(entry)));
  if (archive_entry_mtime_is_set(entry)) {
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, modification_time(entry)};
    if (futimens(file.fd(), times) != 0) throw system_failure(errno, target);
  }
  file.commit();
}

struct FolderTime {
  std::string path;
  timespec time;
};

}  // namespace

unsigned safe_file_mode(unsigned stored) {
  unsigned mode = stored & 0755;
  if ((mode & 0100) == 0) mode &= ~0111u;
  return mode | 0600;
}

void safe_tar_extract(const std::string& archive_path, const std::string& dest,
                      const std::optional<std::vector<std::string>>& names) {
  const std::vector<ChosenMember> chosen = check_members(archive_path, dest, names);
  if (chosen.empty()) return;

  // Pass 2: the chosen members again, in order.
  std::vector<FolderTime> folder_times;
  FolderMaker folders;
  LibarchiveReader reader = open_tar(archive_path);
  archive_entry* entry = nullptr;
  std::size_t position = 0;
  for (const ChosenMember& member : chosen) {
    for (; position <= member.position; ++position) {
      if (!next_tar_header(reader, entry)) throw Failure("The archive changed while it was read.");
    }
    // The same file read twice gives the same members, unless it was replaced meanwhile.
    if (tar_member_name(entry) != member.name || is_link(entry))
      throw Failure("The archive changed while it was read.");
    const std::string target = join_path(dest, member.name);
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        folders.make(target);
        if (archive_entry_mtime_is_set(entry))
          folder_times.push_back({target, modification_time(entry)});
        break;
      case AE_IFREG:
        write_file(reader, entry, target, folders);
        break;
      default:
        throw Failure("Archive contains a special file that cannot be extracted: " + member.name);
    }
  }
  // Writing into a folder sets its time, so folder times wait until every member is written.
  for (const FolderTime& folder : folder_times) {
    const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, folder.time};
    if (utimensat(AT_FDCWD, folder.path.c_str(), times, 0) != 0)
      throw system_failure(errno, folder.path);
  }
}

}  // namespace ombrix
