/*
 * Lists, tests and extracts archives through an external engine started by run_engine, and turns
 * its listing into member rows. For an extraction, the engine writes into a freshly made hidden
 * staging folder inside the destination. That tree is then walked through opened folder handles
 * without following a link, every path is checked by DestinationCheck, and each file is moved into
 * the destination with take_file, with a folder always ahead of what it holds. StagingFolder's
 * destructor removes the staging tree whatever the outcome, so it has to outlive both the engine
 * run and the move.
 */
#include "archive/engine/engine_archive.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "archive/byte_size_text.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/destination_folder.h"
#include "archive/suffix_text.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"
#include "engine/runners.h"

namespace ombrix {
namespace {

std::string size_cell(const std::optional<std::uint64_t>& size) {
  // An unknown size shows as an empty cell rather than as zero.
  return size ? byte_size_text(*size) : "";
}

std::string type_of(const ListedEntry& entry) {
  // An unset folder flag means the listing gave names alone, so a name with no suffix text is
  // shown as a folder.
  if (!entry.folder) return suffix_text_or(entry.name, "Folder");  // a name alone tells nothing
  return *entry.folder ? "Folder" : suffix_text_or(entry.name, "File");
}

// A hidden folder inside the destination that the engine writes into, on the destination's
// file system so that its files move into place by renaming. It goes, with whatever is left in
// it, when the extraction ends.
class StagingFolder {
 public:
  explicit StagingFolder(DestinationFolder& dest) {
    const std::shared_ptr<const OpenFolder> root = dest.open_folder({});
    // Random names are tried until make_child reports that it made the folder, for example
    // ".ombrix-extracting-123456789".
    std::mt19937_64 random{std::random_device{}()};
    do {
      name_ = ".ombrix-extracting-" + std::to_string(random() % 1000000000);
      path_ = root->child(name_);
    } while (!root->folder.make_child(name_, path_));
    folder_.folder = Folder::open(path_, path_);
    folder_.shown_as = path_;
  }
  ~StagingFolder() {
    std::error_code ignored;  // what cannot be removed stays hidden; the outcome is told already
    std::filesystem::remove_all(filesystem_path(path_), ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }
  const OpenFolder& folder() const { return folder_; }

 private:
  std::string name_;
  std::string path_;
  OpenFolder folder_;
};

// What the engine wrote, in the order it is moved: a folder before what it holds.
struct StagedItem {
  MemberPath path;
  bool folder;
};

// Walks the staged tree one open folder at a time, never through a link, and checks every path
// against the destination before anything moves.
void collect(const OpenFolder& staged, const MemberPath& below, DestinationCheck& check,
             std::vector<StagedItem>& items) {
  // Names come from listing the shown path, but each child is then opened through its parent's
  // handle, so a link found at that point refuses the extraction.
  for (const std::string& name : list_folder(staged.shown_as)) {
    MemberPath path = below;
    path.push_back(name);
    // Every name is checked before its kind is known, so a refused path fails even when its entry
    // has since gone.
    check.check(joined(path));
    OpenFolder child{.folder = {}, .shown_as = staged.child(name)};
    switch (staged.folder.open_child(name, child.folder, child.shown_as)) {
      case Folder::Child::folder:
        items.push_back({path, true});
        // The folder is pushed before the recursion, which puts it ahead of everything inside it
        // in `items`.
        collect(child, path, check, items);
        break;
      case Folder::Child::link:
        throw Failure(link_refused_text);
      case Folder::Child::missing:
        break;  // nothing the engine left
      case Folder::Child::other:
        // Anything that is neither a folder nor a link counts as a file only if it opens as one;
        // otherwise the extraction is refused.
        if (!staged.folder.open_child_file(name, child.shown_as).valid())
          throw Failure("Archive contains a special file that cannot be extracted: " + joined(path));
        items.push_back({std::move(path), false});
        break;
    }
  }
}

// The staged folder that holds `path`, opened from the staging folder one component at a time;
// consecutive items mostly share it.
class StagedFolders {
 public:
  explicit StagedFolders(const OpenFolder& root) : root_(root) {}

  const OpenFolder& holding(const MemberPath& path) {
    // `path` always has at least one component, because collect appends a name to every item.
    const MemberPath parent(path.begin(), path.end() - 1);
    // The open handle is reused while consecutive files share a parent; otherwise the chain is
    // reopened from the root one component at a time, and it stops at anything that is not a
    // folder.
    if (!current_ || parent != current_path_) {
      auto opened = std::make_unique<OpenFolder>();
      opened->shown_as = root_.shown_as;
      opened->folder = Folder::open(root_.shown_as, root_.shown_as);
      for (const std::string& part : parent) {
        OpenFolder child{.folder = {}, .shown_as = opened->child(part)};
        if (opened->folder.open_child(part, child.folder, child.shown_as) != Folder::Child::folder)
          throw Failure("The extracted files changed while they were moved into place.");
        *opened = std::move(child);
      }
      current_ = std::move(opened);
      current_path_ = parent;
    }
    return *current_;
  }

 private:
  // Held by reference, so the staging folder's OpenFolder must outlive this object.
  const OpenFolder& root_;
  std::unique_ptr<OpenFolder> current_;
  MemberPath current_path_;
};

void move_into_place(const StagingFolder& staging, DestinationFolder& dest,
                     const std::vector<StagedItem>& items, ReplacedFiles* replaced,
                     JobControl& control) {
  std::uint64_t files = 0;
  // Only files count toward the total; folders are passed without advancing the progress.
  for (const StagedItem& item : items) files += item.folder ? 0 : 1;
  control.set_total(files, false);
  StagedFolders staged(staging.folder());
  for (const StagedItem& item : items) {
    control.check();
    if (item.folder) {
      // A folder is only opened in the destination and its handle is dropped; what it holds comes
      // later in `items`.
      dest.open_folder(item.path);
      continue;
    }
    const std::string& name = item.path.back();
    control.set_current(joined(item.path));
    const OpenFolder& from = staged.holding(item.path);
    const std::shared_ptr<const OpenFolder> to =
        dest.open_folder(MemberPath(item.path.begin(), item.path.end() - 1));
    if (replaced != nullptr) {
      // The staged file is opened again through its parent and shown to `replaced` before
      // take_file, so the callback sees the content that will take the old file's place.
      const FileDescriptor content = from.folder.open_child_file(name, from.child(name));
      if (!content.valid())
        throw Failure("The extracted files changed while they were moved into place.");
      replaced->before_replacing(*to, name, content.get());
    }
    // The file moves from its staged parent into the destination parent under the same name.
    to->folder.take_file(from.folder, name, name, to->child(name));
    control.advance(1);
  }
}

}  // namespace

std::vector<MemberRow> engine_listing_rows(const ArchiveEngine& engine, std::string_view output) {
  std::vector<MemberRow> rows;
  for (ListedEntry& entry : engine.read_listing(output)) {
    std::string type = type_of(entry);
    rows.push_back({.name = std::move(entry.name),
                    .size = size_cell(entry.size),
                    .packed = size_cell(entry.packed),
                    .type = std::move(type),
                    .size_bytes = entry.size,
                    .packed_bytes = entry.packed});
  }
  return rows;
}

std::vector<MemberRow> engine_rows(const std::string& path, const Password& password,
                                   JobControl& control) {
  const EngineRun run = run_engine(
      path, password,
      [&](const ArchiveEngine& e, const Password& given) { return e.list(path, given); }, control);
  return engine_listing_rows(*run.engine, run.out);
}

void test_with_engine(const std::string& path, const Password& password, JobControl& control) {
  run_engine(
      path, password,
      [&](const ArchiveEngine& e, const Password& given) { return e.test(path, given); }, control);
}

void extract_with_engine(const ExtractionRequest& request, JobControl& control) {
  DestinationFolder dest(request.dest);
  DestinationCheck check(request.dest);
  // Declared after `dest` and `check`, the staging folder is destroyed first, so its leftovers are
  // removed before they go.
  const StagingFolder staging(dest);
  // Absent names become an empty list for the engine.
  const std::vector<std::string> names = request.names.value_or(std::vector<std::string>{});
  run_engine(
      request.archive, request.password,
      [&](const ArchiveEngine& e, const Password& given) {
        return e.extract(request.archive, names, staging.path(), given);
      },
      control);
  std::vector<StagedItem> items;
  // Every path is collected and checked before any move, so a refused path leaves the destination
  // untouched.
  collect(staging.folder(), {}, check, items);
  move_into_place(staging, dest, items, request.replaced, control);
}

}  // namespace ombrix
