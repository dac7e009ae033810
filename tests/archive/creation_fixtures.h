#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Fixtures for the creation tests: source trees, and what the written archives hold, read back
// with libzip, libarchive and zlib.
namespace ombrix::testing {

// Under `root`: a.txt, and Photos holding x.jpg, an empty folder Empty and 2024/y.jpg.
void make_photos(const std::string& root);

// Sets the modification time of `path` (not following a link).
void set_mtime(const std::string& path, std::time_t seconds, long nanoseconds = 0);

// The names in `folder`, sorted: what a failed job left beside its destination.
std::vector<std::string> folder_names(const std::string& folder);

// Runs `run` with the effective user "nobody" when the tests run as root, so that permissions
// are enforced; as anyone else it just runs it. The folders involved must let that user in.
void as_unprivileged_user(const std::function<void()>& run);

struct StoredEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint64_t size = 0;
  std::time_t mtime = 0;
  std::uint8_t system = 0;
  std::uint32_t attributes = 0;
  std::string content;
};

// Every entry of the ZIP at `path`, in central-directory order.
std::vector<StoredEntry> read_zip(const std::string& path);
std::vector<std::string> zip_names(const std::string& path);

// The general-purpose flag of each central-directory entry, in order, read from the bytes
// (libzip does not show it).
std::vector<std::uint16_t> zip_flags(const std::string& path);

struct StoredMember {
  std::string name;
  mode_t type = 0;  // AE_IFREG, AE_IFDIR, AE_IFLNK
  std::string symlink;
  std::string hardlink;
  std::int64_t uid = -1;
  std::int64_t gid = -1;
  std::string uname;
  std::string gname;
  std::int64_t size = 0;
  std::time_t mtime = 0;
  long mtime_nsec = 0;
  std::string content;
};

// Every member of the TAR.GZ at `path`, in order.
std::vector<StoredMember> read_tar(const std::string& path);
std::vector<std::string> tar_names(const std::string& path);

// The whole decompressed content of the gzip file at `path`.
std::string gunzip(const std::string& path);

}  // namespace ombrix::testing
