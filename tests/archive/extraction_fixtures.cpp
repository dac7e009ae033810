#include "tests/archive/extraction_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/failure.h"
#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;

struct WriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

void check(archive* a, int status) {
  if (status < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(a));
}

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

std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      tree[relative] = "link to " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[relative] = "folder";
    else
      tree[relative] = "file: " + read_file(it->path().string());
  }
  return tree;
}

std::map<std::string, std::string> with_added(std::map<std::string, std::string> before,
                                              const std::map<std::string, std::string>& added) {
  for (const auto& [path, entry] : added) {
    before[path] = entry;
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty();
         folder = folder.parent_path())
      before.emplace(folder.string(), "folder");
  }
  return before;
}

void write_tar_items(const std::string& path, const std::vector<TarItem>& items, bool gzip) {
  std::unique_ptr<archive, WriteFree> writer(archive_write_new());
  archive* a = writer.get();
  check(a, archive_write_set_format_pax_restricted(a));
  if (gzip) check(a, archive_write_add_filter_gzip(a));
  check(a, archive_write_open_filename(a, path.c_str()));
  for (const TarItem& item : items) {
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
    if (item.kind == TarKind::char_device) archive_entry_set_rdev(e, makedev(1, 3));
    const bool has_data = item.kind == TarKind::file;
    archive_entry_set_size(e, has_data ? static_cast<la_int64_t>(item.content.size()) : 0);
    check(a, archive_write_header(a, e));
    if (has_data) archive_write_data(a, item.content.data(), item.content.size());
  }
  check(a, archive_write_close(a));
}

}  // namespace ombrix::testing
