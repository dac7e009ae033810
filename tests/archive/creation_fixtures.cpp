/*
 * Helpers the archive tests use to build source trees, set modification times, run code without
 * root's power over permissions, and read back what the writers produced. ZIP archives are read
 * through libzip entry by entry, and their per-entry flags by walking the central directory bytes
 * directly; tar archives are read through libarchive with gzip decoding, and plain gzip streams
 * through zlib. Each reader throws std::runtime_error when it cannot open a file or a read fails,
 * so a test stops at the damaged archive instead of comparing partial data. set_mtime and
 * as_unprivileged_user each take a Windows path and a POSIX path.
 */
#include "tests/archive/creation_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "base/failure.h"
#include "base/paths.h"
#ifdef _WIN32
#include "base/win32.h"
#endif
#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

// Assembles `width` bytes starting at `at`, the last byte most significant, by shifting in from
// the highest index down: bytes 0x34 0x12 with width 2 give 0x1234. bytes.at throws
// std::out_of_range when the field runs past the end, so a truncated file fails loudly. Widths
// above 4 would overflow the 32-bit result.
std::uint32_t little_endian(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

}  // namespace

// Builds a.txt beside a Photos folder that has a file, a nested 2024 folder with a file, and an
// empty folder; the expected name lists in the tests follow from this layout.
void make_photos(const std::string& root) {
  write_file(root + "/a.txt", "text a");
  write_file(root + "/Photos/x.jpg", "picture x");
  write_file(root + "/Photos/2024/y.jpg", "picture y");
  std::filesystem::create_directories(root + "/Photos/Empty");
}

// Sets only the modification time. On POSIX the access time is left untouched (UTIME_OMIT), and
// AT_SYMLINK_NOFOLLOW dates a symbolic link itself rather than its target.
void set_mtime(const std::string& path, std::time_t seconds, long nanoseconds) {
#ifdef _WIN32
  // The standard library sets whole seconds there; the system keeps 100-nanosecond steps from
  // 1601. No links are made there, so none is followed.
  const HANDLE file = CreateFileW(widened(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  // Shifts Unix seconds to the 1601 origin, then counts 100-nanosecond steps; nanoseconds below
  // 100 are dropped, so 1 s plus 250 ns gives the 1601 offset plus 10000002 ticks.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>((seconds + 11644473600LL) * 10000000 + nanoseconds / 100);
  // FILETIME holds the tick count as two 32-bit halves, low part first.
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Null creation and access times leave those two times as they were.
  const bool set = SetFileTime(file, nullptr, nullptr, &time);
  // The handle is closed before any throw, so a failed dating leaks nothing.
  CloseHandle(file);
  if (!set) throw std::runtime_error("cannot date " + path);
#else
  const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                             {.tv_sec = seconds, .tv_nsec = nanoseconds}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot date " + path);
#endif
}

// Lists one level only, hidden names included, and sorts them so that two listings compare equal
// regardless of the order the system returns. directory_iterator throws when the folder is
// missing, which is why callers check that it exists first.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(filesystem_path(folder)))
    names.push_back(utf8_path(item.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Root passes every permission check, so the permission cases would not fail as root; other users
// already face the checks and just run.
void as_unprivileged_user(const std::function<void()>& run) {
#ifdef _WIN32
  run();  // Windows gives no process the power over permissions that root has
#else
  if (geteuid() != 0) {
    run();
    return;
  }
  constexpr uid_t nobody = 65534;
  // The group is dropped first, because once the effective user is no longer root it can no longer
  // change its group.
  if (setegid(nobody) != 0 || seteuid(nobody) != 0) throw std::runtime_error("cannot seteuid");
  struct Restore {
    // The destructor runs even when `run` throws, so root is restored on every exit; the user
    // comes back first, since only root may set the group back to 0.
    ~Restore() {
      if (seteuid(0) != 0 || setegid(0) != 0) std::abort();  // the rest of the run needs root
    }
  } restore;
  run();
#endif
}

// Reads every entry in archive order with its name, method, size, time, external attributes and
// full content. zip_discard closes the archive without writing anything back. Any entry that
// cannot be opened or read to the end throws.
std::vector<StoredEntry> read_zip(const std::string& path) {
  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(path.c_str(), ZIP_RDONLY, &error),
                                                         zip_discard);
  if (!archive) throw std::runtime_error("cannot open " + path);
  std::vector<StoredEntry> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_index(archive.get(), index, 0, &stat);
    StoredEntry entry{.name = stat.name,
                      .method = stat.comp_method,
                      .size = stat.size,
                      .mtime = stat.mtime,
                      .system = 0,
                      .attributes = 0,
                      .content = {}};
    // Fills the host-system byte and the external attribute word, which carry the permission and
    // file-type bits a writer stored.
    zip_file_get_external_attributes(archive.get(), index, 0, &entry.system, &entry.attributes);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(archive.get(), index, 0), zip_fclose);
    if (!file) throw std::runtime_error("cannot read " + entry.name);
    char buffer[4096];
    zip_int64_t got;
    while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
      entry.content.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) throw std::runtime_error("damaged " + entry.name);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Names come in the order the archive stores them, so the tests also check the writers' order.
std::vector<std::string> zip_names(const std::string& path) {
  std::vector<std::string> names;
  for (const StoredEntry& entry : read_zip(path)) names.push_back(entry.name);
  return names;
}

// Finds the last end-of-central-directory signature, takes the entry count at offset 10 and the
// directory's start at offset 16, then reads the two-byte general-purpose flags at offset 8 of
// each central header. Each header is 46 fixed bytes plus its name, extra and comment lengths: a
// name "a.txt" with no extra field or comment moves on by 51 bytes.
std::vector<std::uint16_t> zip_flags(const std::string& path) {
  const std::string bytes = read_file(path);
  const std::size_t end = bytes.rfind(std::string("PK\5\6", 4));
  if (end == std::string::npos) throw std::runtime_error("no ZIP: " + path);
  const std::uint32_t count = little_endian(bytes, end + 10, 2);
  std::size_t at = little_endian(bytes, end + 16, 4);
  std::vector<std::uint16_t> flags;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (bytes.compare(at, 4, std::string("PK\1\2", 4)) != 0)
      throw std::runtime_error("damaged central directory: " + path);
    flags.push_back(static_cast<std::uint16_t>(little_endian(bytes, at + 8, 2)));
    at += 46 + little_endian(bytes, at + 28, 2) + little_endian(bytes, at + 30, 2) +
          little_endian(bytes, at + 32, 2);
  }
  return flags;
}

// Reads a tar archive, gzip-compressed or not, into members with their type, link targets, owners,
// size, time to the nanosecond and content. Null strings from libarchive become empty strings. Any
// header status other than ARCHIVE_OK ends the loop, and anything but ARCHIVE_EOF there, warnings
// included, throws.
std::vector<StoredMember> read_tar(const std::string& path) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                archive_read_free);
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_gzip(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 10240) != ARCHIVE_OK)
    throw std::runtime_error("cannot open " + path);
  std::vector<StoredMember> members;
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    auto text = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    StoredMember member{.name = text(archive_entry_pathname_utf8(entry)),
                        .type = archive_entry_filetype(entry),
                        .symlink = text(archive_entry_symlink(entry)),
                        .hardlink = text(archive_entry_hardlink(entry)),
                        .uid = archive_entry_uid(entry),
                        .gid = archive_entry_gid(entry),
                        .uname = text(archive_entry_uname(entry)),
                        .gname = text(archive_entry_gname(entry)),
                        .size = archive_entry_size(entry),
                        .mtime = archive_entry_mtime(entry),
                        .mtime_nsec = archive_entry_mtime_nsec(entry),
                        .content = {}};
    char buffer[4096];
    la_ssize_t got;
    while ((got = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0)
      member.content.append(buffer, static_cast<std::size_t>(got));
    if (got < 0) throw std::runtime_error("damaged " + member.name);
    members.push_back(std::move(member));
  }
  if (status != ARCHIVE_EOF) throw std::runtime_error("damaged " + path);
  return members;
}

std::vector<std::string> tar_names(const std::string& path) {
  std::vector<std::string> names;
  for (const StoredMember& member : read_tar(path)) names.push_back(member.name);
  return names;
}

// Decompresses the whole file in 64 KiB reads; zlib passes a file without a gzip header through
// unchanged, and a negative read count means damaged data and throws.
std::string gunzip(const std::string& path) {
  std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::string content;
  char buffer[65536];
  int got;
  while ((got = gzread(file.get(), buffer, sizeof buffer)) > 0)
    content.append(buffer, static_cast<std::size_t>(got));
  if (got < 0) throw std::runtime_error("damaged " + path);
  return content;
}

}  // namespace ombrix::testing
