/*
 * Builds the archives the tests read: pax TARs and single compressed streams through libarchive's
 * writer, sparse TARs through the system's GNU tar, and ustar members assembled byte by byte for
 * names libarchive would not store as given. The libarchive paths share add_filter for the
 * compression and check for status codes, and the writer is held in a unique_ptr so it is freed
 * when check throws partway. incompressible gives a fixed pseudo-random byte sequence for tests
 * that cut a compressed file.
 */
#include "tests/archive/tar_fixture.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/child_process.h"
#include "engine/path_search.h"

namespace ombrix::testing {
namespace {

// The deleter frees the writer on every exit, including the exceptions check throws.
struct WriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Writer = std::unique_ptr<archive, WriteFree>;

struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// none still adds libarchive's pass-through filter, so every compression goes through the same
// call.
void add_filter(archive* a, TarCompression compression) {
  switch (compression) {
    case TarCompression::none:
      archive_write_add_filter_none(a);
      break;
    case TarCompression::gzip:
      archive_write_add_filter_gzip(a);
      break;
    case TarCompression::bzip2:
      archive_write_add_filter_bzip2(a);
      break;
    case TarCompression::xz:
      archive_write_add_filter_xz(a);
      break;
    case TarCompression::zstd:
      archive_write_add_filter_zstd(a);
      break;
  }
}

// ARCHIVE_OK and ARCHIVE_WARN pass; ARCHIVE_FAILED and ARCHIVE_FATAL, which are below
// ARCHIVE_WARN, throw with libarchive's own message.
void check(archive* a, int status) {
  if (status < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(a));
}

// A hard link keeps the regular-file type; what marks it as a link is the hardlink target set for
// it.
unsigned filetype_of(TarKind kind) {
  switch (kind) {
    case TarKind::folder:
      return AE_IFDIR;
    case TarKind::symlink:
      return AE_IFLNK;
    case TarKind::char_device:
      return AE_IFCHR;
    case TarKind::fifo:
      return AE_IFIFO;
    case TarKind::file:
    case TarKind::hardlink:
      break;
  }
  return AE_IFREG;
}

}  // namespace

void write_tar_items(const std::string& path, const std::vector<TarItem>& items,
                     TarCompression compression) {
  Writer writer(archive_write_new());
  archive* a = writer.get();
  // The restricted pax format writes plain ustar headers and adds a pax record only where a field
  // needs one.
  check(a, archive_write_set_format_pax_restricted(a));
  add_filter(a, compression);
  check(a, archive_write_open_filename(a, path.c_str()));
  for (const TarItem& item : items) {
    // A fresh entry per item, freed when the iteration ends.
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry* e = entry.get();
    archive_entry_set_pathname_utf8(e, item.name.c_str());
    archive_entry_set_filetype(e, filetype_of(item.kind));
    archive_entry_set_perm(e, item.perm);
    archive_entry_set_mtime(e, item.mtime, 0);
    archive_entry_set_uid(e, item.owner);
    archive_entry_set_gid(e, item.owner);
    if (item.kind == TarKind::symlink) archive_entry_set_symlink_utf8(e, item.target.c_str());
    if (item.kind == TarKind::hardlink) archive_entry_set_hardlink_utf8(e, item.target.c_str());
#ifndef _WIN32
    if (item.kind == TarKind::char_device) archive_entry_set_rdev(e, makedev(1, 3));
#endif
    // Only plain files carry data; every other kind records size 0, so no data follows its header.
    const bool has_data = item.kind == TarKind::file;
    archive_entry_set_size(e, has_data ? static_cast<la_int64_t>(item.content.size()) : 0);

    check(a, archive_write_header(a, e));
    if (has_data) archive_write_data(a, item.content.data(), item.content.size());
  }
  // Closing flushes the filter and writes the end of the archive; failures there surface as well.
  check(a, archive_write_close(a));
}

void write_tar(const std::string& path, const std::vector<TarMember>& members,
               TarCompression compression) {
  std::vector<TarItem> items;
  for (const TarMember& member : members) {
    // A trailing "/" makes a folder with 0755; anything else is a file with 0644, and the
    // remaining fields keep TarItem's defaults.
    const bool folder = member.name.ends_with('/');
    items.push_back({.name = member.name,
                     .kind = folder ? TarKind::folder : TarKind::file,
                     .content = member.content,
                     .perm = folder ? 0755u : 0644u});
  }
  write_tar_items(path, items, compression);
}

bool write_sparse_tar(const std::string& path, const std::string& name, long long size,
                      long long offset, const std::string& data) {
#ifdef _WIN32
  (void)path, (void)name, (void)size, (void)offset, (void)data;
  return false;  // no GNU tar there
#else
  const std::optional<std::string> tar = find_on_search_path("tar");
  if (!tar) return false;
  // The source is made in a sibling folder and removed after tar runs, whether or not tar
  // succeeded.
  const std::string folder = path + ".source";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + name;
  // pwrite at `offset` leaves the bytes before it as a hole and ftruncate sets the length; for
  // example size 1048576, offset 4096 and one byte of data gives a 1048576-byte file holding that
  // byte at 4096.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || pwrite(fd, data.data(), data.size(), offset) != static_cast<ssize_t>(data.size()) ||
      ftruncate(fd, size) != 0)
    throw std::runtime_error("cannot write the sparse source " + file);
  close(fd);
  const ChildOutcome run =
      run_child(*tar, {"--sparse", "--format=pax", "-cf", path, "-C", folder, name});
  std::filesystem::remove_all(folder);
  if (run.exit_code != 0) throw std::runtime_error("tar failed: " + run.err);
  return true;
#endif
}

std::string raw_tar_with_name(const std::string& name, const std::string& content, char type) {
  // Two 512-byte zero blocks end the archive.
  return raw_tar_member(name, content, type) + std::string(1024, '\0');
}

std::string raw_tar_member(const std::string& name, const std::string& content, char type) {
  std::string header(512, '\0');
  // The name is copied without a terminator; the rest of the header starts as zeros.
  header.replace(0, name.size(), name);
  // Writes `value` as width - 1 zero-padded octal digits, leaving the field's last byte as it was;
  // for a 1-byte content the size field gets "00000000001" followed by its zero byte.
  auto octal = [&](std::size_t at, std::size_t width, unsigned long long value) {
    char field[32];
    std::snprintf(field, sizeof field, "%0*llo", static_cast<int>(width - 1), value);
    header.replace(at, width - 1, field);
  };
  octal(100, 8, 0644);  // mode
  octal(108, 8, 0);     // owner
  octal(116, 8, 0);     // group
  octal(124, 12, content.size());
  octal(136, 12, 0);  // time
  header[156] = type;
  // Eight bytes: the magic with its zero byte, then the two-character version.
  header.replace(257, 8,
                 std::string("ustar\0"
                             "00",
                             8));
  // After the sum, octal(148, 7, ...) writes six digits over the first six blanks, so the field's
  // last two bytes stay blanks.
  header.replace(148, 8, 8, ' ');  // the checksum counts its own field as blanks
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  octal(148, 7, sum);
  std::string data = content;
  // Data is padded with zeros to whole 512-byte blocks: 1 byte becomes 512, 512 stays 512 and 0
  // stays 0.
  data.resize((content.size() + 511) / 512 * 512, '\0');
  return header + data;
}

std::string incompressible(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525 + 1013904223;  // a linear congruential generator
    // Each byte is the state's top 8 bits.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

void write_compressed(const std::string& path, const std::string& bytes,
                      TarCompression compression) {
  Writer writer(archive_write_new());
  archive* a = writer.get();
  // The raw format writes one entry's data bare, so the file is the compressed stream alone.
  check(a, archive_write_set_format_raw(a));
  add_filter(a, compression);
  check(a, archive_write_open_filename(a, path.c_str()));
  std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
  // The raw writer still needs a header before it takes data.
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  check(a, archive_write_header(a, entry.get()));
  archive_write_data(a, bytes.data(), bytes.size());
  check(a, archive_write_close(a));
}

}  // namespace ombrix::testing
