#include "archive/zip/zip_extract.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/compression/compression_pool.h"
#include "archive/compression/stream_inflater.h"
#include "archive/compression/whole_inflater.h"
#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/destination_folder.h"
#include "archive/safety/free_space.h"
#include "archive/safety/ordered_work.h"
#include "archive/zip/zip_aes_reader.h"
#include "archive/zip/zip_file_window.h"
#include "archive/zip/zip_reader.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {
namespace {

constexpr std::size_t piece_size = 256 * 1024;
// A thread per core inflates entries side by side; each keeps at most this many finished files
// waiting for the entries before them, so open temporary files stay few.
constexpr std::size_t look_ahead = 64;
// Entries up to this size are inflated whole: a thread then holds the entry twice (compressed
// and inflated).
constexpr std::uint64_t whole_limit = 4 << 20;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows refuses these characters and drops trailing dots and blanks from names by itself.
std::string windows_component(std::string part) {
  for (char& c : part)
    if (std::string_view(":<>|\"?*").find(c) != std::string_view::npos) c = '_';
  while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
  return part;
}

// One chosen entry and where it goes.
struct Task {
  zip_uint64_t index;
  std::string name;  // as listed, for messages
  MemberPath path;   // the cleaned path below the destination, checked and written
  bool folder;
  bool aes;
  std::uint64_t size;
};

const char* const overlap_text =
    "This archive's entries overlap; it is malformed or built to exhaust the disk. Nothing was "
    "extracted.";

// The chosen entries in order, each name and its cleaned path checked against the destination,
// and the room they need checked against the free space, before anything is written.
std::vector<Task> plan(const OpenZip& zip, const std::string& dest,
                       const std::optional<std::vector<std::string>>& names) {
  if (entries_overlap(zip.file.get(), zip.layout, zip.central)) throw Failure(overlap_text);
  std::vector<zip_uint64_t> chosen;
  if (!names) {
    for (zip_uint64_t index = 0; index < zip.names.size(); ++index) chosen.push_back(index);
  } else {
    // A repeated name finds its last entry, the one that extracting everything leaves in place.
    std::unordered_map<std::string_view, zip_uint64_t> by_name;
    for (zip_uint64_t index = 0; index < zip.names.size(); ++index)
      by_name[zip.names[index]] = index;
    for (const std::string& name : *names) {
      auto found = by_name.find(name);
      if (found == by_name.end()) throw Failure("No entry named \"" + name + "\" in the archive.");
      chosen.push_back(found->second);
    }
  }

  DestinationCheck check(dest);
  std::vector<Task> tasks;
  tasks.reserve(chosen.size());
  std::uint64_t needed = 0;
  for (zip_uint64_t index : chosen) {
    const std::string& name = zip.names[index];
    check.check(name);
    // The clean-up drops "..", so the path written can differ from the name: with a link L in
    // the destination, "L/../x" resolves inside it while "L/x" is written through the link.
    MemberPath path = zip_member_path(name, this_platform);
    if (!path.empty()) check.check(joined(path));
    const zip_stat_t stat = zip_entry_stat(zip.archive.get(), index);
    const bool folder = name.ends_with('/');
    if (!folder) needed += stat.size;
    tasks.push_back({.index = index,
                     .name = name,
                     .path = std::move(path),
                     .folder = folder,
                     .aes = is_aes_encrypted(stat.encryption_method),
                     .size = stat.size});
  }
  require_free_space(dest, needed);
  return tasks;
}

Failure longer_failure(const Task& task) {
  return Failure(task.name + ": the data is longer than the archive declares");
}

// The failure libzip gives for `zip_code` (and the system's or zlib's `detail`).
Failure entry_failure(const Task& task, int zip_code, int detail = 0) {
  return zip_failure(zip_code, detail, task.name + ": ");
}

// Throws, unless it is complete, the failure for an entry `file` inflated here, said as libzip
// says it.
void throw_unless_complete(const Task& task, InflateResult result, zip_file_t* file) {
  switch (result.outcome) {
    case InflateOutcome::complete:
      return;
    case InflateOutcome::unreadable:
      throw zip_failure(zip_file_get_error(file), task.name + ": ");
    case InflateOutcome::damaged:
      throw entry_failure(task, ZIP_ER_ZLIB, result.zlib_code);
    case InflateOutcome::crc_mismatch:
      throw entry_failure(task, ZIP_ER_CRC);
    case InflateOutcome::shorter:
      throw entry_failure(task, ZIP_ER_INCONS);
    case InflateOutcome::longer:
      throw longer_failure(task);
  }
}

// Whether the entry can be inflated whole by libdeflate: plain Deflate, and small.
bool inflatable_whole(const zip_stat_t& stat) {
  return is_plain_deflate(stat) && stat.size <= whole_limit && stat.comp_size <= whole_limit;
}

// The folders an extraction has committed as folder entries: no discard may take them away.
using CommittedFolders = std::unordered_set<std::string>;

// An entry's file, made when its first bytes arrive (or at its end when it has none): an entry
// that fails before any data, as a wrong password does, leaves no folder or file behind. Until
// the entry is committed, its discard takes away the unfinished file and the folders it made.
// Data beyond the size the archive declares fails the entry.
class EntryOutput {
 public:
  EntryOutput(const Task& task, DestinationFolder& dest, const CommittedFolders& committed,
              ItemOutcome& outcome, JobControl& control)
      : task_(task), dest_(dest), committed_(committed), outcome_(outcome), control_(control) {}

  void write(std::string_view piece) {
    control_.check();
    open();
    written_ += piece.size();
    if (written_ > task_.size) throw longer_failure(task_);
    made_->file->write(piece.data(), piece.size());
    control_.advance(piece.size());
  }

  // Sets the commit that gives the file its name; a file it replaces is shown to `replaced`.
  void finish(ReplacedFiles* replaced) {
    open();
    outcome_.commit = [made = made_, replaced] { made->file->commit(replaced); };
  }

 private:
  struct Made {
    std::unique_ptr<AtomicFile> file;
    std::vector<MadeFolder> folders;  // outermost first
  };

  void open() {
    if (made_) return;
    made_ = std::make_shared<Made>();
    const MemberPath folder(task_.path.begin(), task_.path.end() - 1);
    std::shared_ptr<const OpenFolder> parent = dest_.open_folder(folder, &made_->folders);
    outcome_.discard = [made = made_, &committed = committed_] {
      made->file.reset();  // the unfinished file goes first, so its folders can go too
      for (auto folder = made->folders.rbegin(); folder != made->folders.rend(); ++folder)
        if (!committed.contains(folder->parent->child(folder->name))) folder->remove_if_empty();
    };
    made_->file = std::make_unique<AtomicFile>(std::move(parent), task_.path.back());
  }

  const Task& task_;
  DestinationFolder& dest_;
  const CommittedFolders& committed_;
  ItemOutcome& outcome_;
  JobControl& control_;
  std::shared_ptr<Made> made_;
  std::uint64_t written_ = 0;
};

// Extracts entries through one open archive of its own; one per thread.
class EntryWriter {
 public:
  EntryWriter(ZipArchive archive, const ExtractionRequest& request, JobControl& control)
      : archive_(std::move(archive)),
        archive_path_(request.archive),
        password_(request.password),
        replaced_(request.replaced),
        control_(control),
        piece_(piece_size) {}

  void extract(const Task& task, DestinationFolder& dest, CommittedFolders& committed,
               ItemOutcome& outcome) {
    control_.check();
    control_.set_current(task.name);
    if (task.folder) {
      outcome.commit = [&task, &dest, &committed] {
        committed.insert(dest.open_folder(task.path)->shown_as);
      };
      return;
    }
    if (task.path.empty()) throw system_failure(EISDIR, dest.path());
    EntryOutput output(task, dest, committed, outcome, control_);
    if (task.aes)
      read_aes(task, output);
    else
      read(task, output);
    output.finish(replaced_);
  }

 private:
  void read(const Task& task, EntryOutput& output) {
    const zip_stat_t stat = zip_entry_stat(archive_.get(), task.index);
    if (std::optional<Failure> refused = undecryptable(stat))
      throw Failure(task.name + ": " + refused->what());
    if (inflatable_whole(stat))
      read_whole(task, stat, output);
    else if (is_plain_deflate(stat))
      read_inflating(task, stat, output);
    else
      read_streaming(task, output);
  }

  // The entry's data as it is stored, for inflating here.
  ZipFile open_stored(const Task& task) {
    ZipFile file(zip_fopen_index(archive_.get(), task.index, ZIP_FL_COMPRESSED));
    if (!file) throw zip_failure(zip_get_error(archive_.get()), task.name + ": ");
    return file;
  }

  // The compressed data as it is stored, inflated at once.
  void read_whole(const Task& task, const zip_stat_t& stat, EntryOutput& output) {
    const ZipFile file = open_stored(task);
    compressed_.resize(stat.comp_size);
    const zip_int64_t got = zip_fread(file.get(), compressed_.data(), compressed_.size());
    if (got < 0) throw_unless_complete(task, {InflateOutcome::unreadable}, file.get());
    inflated_.resize(stat.size);
    throw_unless_complete(
        task,
        inflater_.inflate(ByteSpan(compressed_).first(static_cast<std::size_t>(got)), inflated_,
                          stat.crc),
        file.get());
    for (std::size_t at = 0; at < inflated_.size(); at += piece_size) {
      output.write(std::string_view(reinterpret_cast<const char*>(inflated_.data()) + at,
                                    std::min(piece_size, inflated_.size() - at)));
    }
  }

  // Too large to inflate whole: inflated in pieces.
  void read_inflating(const Task& task, const zip_stat_t& stat, EntryOutput& output) {
    const ZipFile file = open_stored(task);
    if (!stream_inflater_) stream_inflater_.emplace();
    throw_unless_complete(task,
                          stream_inflater_->inflate(file.get(), stat.size, stat.crc,
                                                    [&](std::string_view piece) {
                                                      output.write(piece);
                                                    }),
                          file.get());
  }

  // libzip compares the CRC-32 when the data has been read to its end.
  void read_streaming(const Task& task, EntryOutput& output) {
    const ZipFile file(zip_fopen_index_encrypted(archive_.get(), task.index, 0,
                                                 password_ ? password_->c_str() : nullptr));
    if (!file) throw zip_failure(zip_get_error(archive_.get()), task.name + ": ");
    zip_int64_t got;
    while ((got = zip_fread(file.get(), piece_.data(), piece_.size())) > 0)
      output.write(std::string_view(piece_.data(), static_cast<std::size_t>(got)));
    if (got < 0) throw zip_failure(zip_file_get_error(file.get()), task.name + ": ");
  }

  void read_aes(const Task& task, EntryOutput& output) {
    if (!aes_) aes_.emplace(archive_path_, password_);
    bool writing = false;
    try {
      aes_->read(task.index, task.size, [&](std::string_view piece) {
        writing = true;
        output.write(piece);
        writing = false;
      });
    } catch (const Failure& failure) {
      // The file system's own text already names the file; a cancel is said as it is.
      if (writing || failure.kind() == Failure::Kind::cancelled) throw;
      throw Failure(task.name + ": " + failure.what(), failure.kind());
    }
  }

  ZipArchive archive_;
  const std::string& archive_path_;
  const Password& password_;
  ReplacedFiles* replaced_;
  JobControl& control_;
  std::vector<char> piece_;
  Bytes compressed_;
  Bytes inflated_;
  WholeInflater inflater_;
  std::optional<StreamInflater> stream_inflater_;
  std::optional<ZipAesReader> aes_;
};

}  // namespace

MemberPath zip_member_path(const std::string& name, Platform platform) {
  std::string_view rest = name;
  if (platform == Platform::windows && rest.size() >= 2 && rest[1] == ':' &&
      is_ascii_letter(rest[0]))
    rest.remove_prefix(2);  // a drive
  MemberPath path;
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end], platform)) ++end;
    std::string part(rest.substr(start, end - start));
    start = end + 1;
    if (part.empty() || part == "." || part == "..") continue;
    if (platform == Platform::windows) {
      part = windows_component(std::move(part));
      if (part.empty()) continue;
    }
    path.push_back(std::move(part));
  }
  return path;
}

std::string zip_member_relative_path(const std::string& name, Platform platform) {
  std::string relative;
  for (const std::string& part : zip_member_path(name, platform)) {
    if (!relative.empty()) relative += path_separator(platform);
    relative += part;
  }
  return relative;
}

void safe_zip_extract(const ExtractionRequest& request, JobControl& control) {
  const std::vector<Task> tasks = plan(open_zip(request.archive), request.dest, request.names);
  DestinationFolder folder(request.dest);

  std::size_t files = 0;
  std::uint64_t total = 0;
  for (const Task& task : tasks) {
    files += task.folder ? 0 : 1;
    total += task.folder ? 0 : task.size;
  }
  control.set_total(total, true);
  std::vector<std::unique_ptr<EntryWriter>> writers;
  while (writers.size() < std::clamp<std::size_t>(files, 1, worker_count()))
    writers.push_back(
        std::make_unique<EntryWriter>(open_zip_for_data(request.archive), request, control));

  CommittedFolders committed;
  std::vector<Worker> workers;
  for (const std::unique_ptr<EntryWriter>& writer : writers) {
    workers.push_back(
        [&writer = *writer, &tasks, &folder, &committed](std::size_t item, ItemOutcome& outcome) {
          writer.extract(tasks[item], folder, committed, outcome);
        });
  }
  run_in_order(tasks.size(), workers, look_ahead);
}

}  // namespace ombrix
