#pragma once

#include <cstddef>
#include <string>
#include <vector>

// TAR archives for the tests, written with libarchive or, for odd names, byte by byte.
namespace ombrix::testing {

struct TarMember {
  std::string name{};  // a name ending in "/" makes a folder
  std::string content{};
};

enum class TarCompression { none, gzip, bzip2, xz, zstd };

enum class TarKind { file, folder, symlink, hardlink, char_device, fifo };

// A member of any kind, with the details extraction cares about.
struct TarItem {
  std::string name{};
  TarKind kind = TarKind::file;
  std::string content{};  // a file's data
  std::string target{};   // a link's target
  unsigned perm = 0644;
  long long mtime = 1'000'000'000;
  unsigned owner = 4321;  // user and group
};

// Writes a pax TAR holding `items` in order, compressed as asked, with libarchive.
void write_tar_items(const std::string& path, const std::vector<TarItem>& items,
                     TarCompression compression = TarCompression::none);

// A TAR holding `name`, a sparse file of `size` bytes whose only data is `data` at `offset`,
// holes everywhere else, as GNU tar --sparse writes it (libarchive's writer wants the holes
// handed over as zeros). False when GNU tar is not installed.
bool write_sparse_tar(const std::string& path, const std::string& name, long long size,
                      long long offset, const std::string& data);

// write_tar_items for plain files and folders.
void write_tar(const std::string& path, const std::vector<TarMember>& members,
               TarCompression compression);

// A plain ustar archive of one member of type `type` (a regular file by default) whose header
// stores `name` byte for byte.
std::string raw_tar_with_name(const std::string& name, const std::string& content,
                              char type = '0');

// A member's header and data as raw_tar_with_name makes them, without the archive's end blocks.
std::string raw_tar_member(const std::string& name, const std::string& content, char type);

// Bytes that no compressor shrinks, the same at every call: cutting a compressed file of them
// cuts into the data (compressible data may end before the writer's block padding does).
std::string incompressible(std::size_t size);

// Writes `bytes` compressed as one gzip, bzip2 or xz stream.
void write_compressed(const std::string& path, const std::string& bytes,
                      TarCompression compression);

}  // namespace ombrix::testing
