#include "archive/tar/tar_extract.h"

#include <archive_entry.h>

#include <cerrno>
#include <unordered_set>

#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/destination_folder.h"
#include "archive/safety/free_space.h"
#include "archive/tar/tar_reader.h"
#include "base/failure.h"
#include "base/file_io.h"
#include "base/file_system.h"

namespace ombrix {
namespace {

// Symbolic and hard links, also those a pax header declares for a member of another type.
bool is_link(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_symlink(entry) != nullptr ||
         archive_entry_hardlink(entry) != nullptr;
}

struct ChosenMember {
  std::size_t position;  // in archive order, counting every member
  std::string name;
  MemberPath path;  // where it is written below the destination, in the form that was checked
};

// Pass 1: every header, each chosen member checked before anything is written.
std::vector<ChosenMember> check_members(const std::string& archive_path, const std::string& dest,
                                        const Names& names, JobControl& control) {
  const bool every_member = !names || names->empty();
  std::unordered_set<std::string> wanted;
  if (!every_member) wanted.insert(names->begin(), names->end());
  DestinationCheck check(dest);
  std::vector<ChosenMember> chosen;
  std::uint64_t needed = 0;
  LibarchiveReader reader = open_tar(archive_path);
  archive_entry* entry = nullptr;
  for (std::size_t position = 0; next_tar_header(reader, entry); ++position) {
    control.check();
    std::string name = tar_member_name(entry);
    if (!every_member && !wanted.contains(name)) continue;
    check.check(name);
    // An absolute name is written below D with its leading separators stripped, so that form
    // is checked too: it may lead through a link in D that the name as given passes by.
    MemberPath path = member_path(name);
    const bool names_destination = check.check(joined(path)) == check.real_destination();
    if (is_link(entry)) throw Failure(link_refused_text);
    // Only a folder member may name the destination itself ("." or "a/.."): a file cannot be
    // written over D.
    if (names_destination && archive_entry_filetype(entry) != AE_IFDIR)
      throw system_failure(EISDIR, dest);
    // A sparse member counts with the size it declares.
    if (archive_entry_filetype(entry) == AE_IFREG)
      needed += static_cast<std::uint64_t>(archive_entry_size(entry));
    chosen.push_back({position, std::move(name), std::move(path)});
  }
  require_free_space(dest, needed);
  return chosen;
}

// Writes the data where its blocks belong, so the holes of a sparse member stay holes.
void write_file(LibarchiveReader& reader, archive_entry* entry, const MemberPath& path,
                DestinationFolder& dest, ReplacedFiles* replaced, JobControl& control) {
  const MemberPath folder(path.begin(), path.end() - 1);
  AtomicFile file(dest.open_folder(folder), path.back());
  reader.read_blocks([&](std::string_view block, std::uint64_t offset) {
    control.check();
    write_all_at(file.fd(), block.data(), block.size(), offset, file.destination());
    control.set_done(reader.position());
  });
  set_file_size(file.fd(), static_cast<std::uint64_t>(archive_entry_size(entry)),
                file.destination());
  file.set_mode(safe_file_mode(archive_entry_perm(entry)));
  if (archive_entry_mtime_is_set(entry))
    set_file_time(file.fd(), archive_entry_mtime(entry), archive_entry_mtime_nsec(entry),
                  file.destination());
  file.commit(replaced);
}

struct FolderTime {
  MemberPath path;
  std::int64_t seconds;
  long nanoseconds;
};

}  // namespace

unsigned safe_file_mode(unsigned stored) {
  unsigned mode = stored & 0755;
  if ((mode & 0100) == 0) mode &= ~0111u;
  return mode | 0600;
}

void safe_tar_extract(const ExtractionRequest& request, JobControl& control) {
  const std::string& dest = request.dest;
  const std::vector<ChosenMember> chosen =
      check_members(request.archive, dest, request.names, control);
  if (chosen.empty()) return;

  // Pass 2: the chosen members again, in order.
  DestinationFolder folder(dest);
  std::vector<FolderTime> folder_times;
  LibarchiveReader reader = open_tar(request.archive);
  control.set_total(reader.file_size(), true);
  archive_entry* entry = nullptr;
  std::size_t position = 0;
  for (const ChosenMember& member : chosen) {
    control.check();
    control.set_current(member.name);
    for (; position <= member.position; ++position) {
      if (!next_tar_header(reader, entry)) throw Failure("The archive changed while it was read.");
    }
    // The same file read twice gives the same members, unless it was replaced meanwhile.
    if (tar_member_name(entry) != member.name || is_link(entry))
      throw Failure("The archive changed while it was read.");
    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        folder.open_folder(member.path);
        if (archive_entry_mtime_is_set(entry))
          folder_times.push_back(
              {member.path, archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)});
        break;
      case AE_IFREG:
        write_file(reader, entry, member.path, folder, request.replaced, control);
        break;
      default:
        throw Failure("Archive contains a special file that cannot be extracted: " + member.name);
    }
    control.set_done(reader.position());
  }
  // Writing into a folder sets its time, so folder times wait until every member is written.
  for (const FolderTime& made : folder_times) {
    const std::shared_ptr<const OpenFolder> opened = folder.open_folder(made.path);
    opened->folder.set_modification_time(made.seconds, made.nanoseconds, opened->shown_as);
  }
}

}  // namespace ombrix
