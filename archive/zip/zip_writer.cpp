#include "archive/zip/zip_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "archive/compression/deflated_files.h"
#include "archive/zip/zip_error.h"
#include "base/file_io.h"
#include "base/local_time.h"

namespace ombrix {

namespace detail {

// The temporary file as libzip sees it: a new, empty archive that it writes and seeks in. The
// rename into place is AtomicFile's, after libzip has closed the archive.
struct ZipOutput {
  int fd = -1;
  zip_uint64_t position = 0;  // where libzip writes next
  zip_uint64_t length = 0;
  // Bytes not yet in the file, from `pending_at` on. libzip writes an entry's header, its data,
  // then the header again with the sizes: a small entry passes through here whole, in one write.
  std::vector<char> pending;
  zip_uint64_t pending_at = 0;
  ZipError error;
  std::optional<Failure> write_failure;  // the system's text for a write that failed
  std::string destination;               // what a write failure names
  bool removal_asked = false;
};

// One file's entry, its content compressed ahead by the workers and handed to libzip as it is:
// a source whose data is Deflate already is copied, not compressed again (libzip's add_data
// compresses only when the source's method differs from the entry's). Remembers which file
// failed: libzip reports a read error without it.
struct EntrySource {
  std::string name;
  zip_uint64_t size;
  std::time_t modified;
  std::optional<Failure>* failure;
  JobControl* control;
  DeflatedFiles* content = nullptr;  // set when the archive is written
  std::size_t file = 0;              // its place among `content`'s files
  DeflatedPiece piece;
  std::size_t piece_offset = 0;
  std::uint32_t crc = 0;
  bool ended = false;
  ZipError error;

  zip_int64_t fail(const Failure& cause, int zip_code) {
    if (!*failure) *failure = cause;
    return error.set(zip_code);
  }

  // Fills `out` from the pieces; fewer bytes only at the stream's end.
  zip_uint64_t read(char* out, zip_uint64_t length) {
    zip_uint64_t done = 0;
    while (done < length && !ended) {
      if (piece_offset == piece.data.size()) {
        control->check();
        std::optional<DeflatedPiece> next = content->next(file);
        if (!next) {
          ended = true;
          piece = {};  // libzip keeps its sources until the archive is closed
          break;
        }
        crc = crc32_joined(crc, next->crc, next->input_size);
        control->advance(next->input_size);
        piece = std::move(*next);
        piece_offset = 0;
      }
      const std::size_t part =
          std::min<zip_uint64_t>(length - done, piece.data.size() - piece_offset);
      std::memcpy(out + done, piece.data.data() + piece_offset, part);
      piece_offset += part;
      done += part;
    }
    return done;
  }
};

}  // namespace detail

namespace {

constexpr zip_uint32_t folder_attributes = 0x10 | (040775u << 16);

// libzip writes no archive without entries (it removes the file instead), but an empty source
// folder still makes a valid, empty ZIP: an end-of-central-directory record and nothing else.
constexpr char empty_archive[22] = {'P', 'K', 5, 6};

constexpr std::size_t pending_capacity = 1 << 20;

zip_int64_t write_to_file(detail::ZipOutput& out, const char* data, std::size_t size,
                          zip_uint64_t at) {
  try {
    write_all_at(out.fd, data, size, at, out.destination);
  } catch (const Failure& failure) {
    out.write_failure = failure;
    return out.error.set(ZIP_ER_WRITE);
  }
  return 0;
}

zip_int64_t flush(detail::ZipOutput& out) {
  if (write_to_file(out, out.pending.data(), out.pending.size(), out.pending_at) < 0) return -1;
  out.pending.clear();
  return 0;
}

zip_int64_t write_at_position(detail::ZipOutput& out, const void* data, zip_uint64_t size) {
  const zip_uint64_t pending_end = out.pending_at + out.pending.size();
  const bool joins = out.position >= out.pending_at && out.position <= pending_end;
  if (!joins || out.position + size - out.pending_at > pending_capacity) {
    if (flush(out) < 0) return -1;
    out.pending_at = out.position;
  }
  if (size > pending_capacity) {
    if (write_to_file(out, static_cast<const char*>(data), size, out.position) < 0) return -1;
  } else {
    const std::size_t offset = out.position - out.pending_at;
    if (offset + size > out.pending.size()) out.pending.resize(offset + size);
    std::memcpy(out.pending.data() + offset, data, size);
  }
  out.position += size;
  out.length = std::max(out.length, out.position);
  return static_cast<zip_int64_t>(size);
}

zip_int64_t output_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto& out = *static_cast<detail::ZipOutput*>(state);
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      // Nothing to read: the archive is new, whatever stands at the destination.
      return out.error.set(ZIP_ER_READ, ENOENT);
    case ZIP_SOURCE_BEGIN_WRITE:
      out.position = out.length = out.pending_at = 0;
      out.pending.reserve(pending_capacity);
      return 0;
    case ZIP_SOURCE_WRITE:
      return write_at_position(out, data, length);
    case ZIP_SOURCE_SEEK_WRITE: {
      zip_int64_t to =
          zip_source_seek_compute_offset(out.position, out.length, data, length, out.error.get());
      if (to < 0) return -1;
      out.position = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(out.position);
    case ZIP_SOURCE_COMMIT_WRITE:
      return flush(out);  // the rename is AtomicFile's
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_FREE:
      return 0;  // the removal is AtomicFile's
    case ZIP_SOURCE_REMOVE:
      out.removal_asked = true;
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(out.error.get(), data, length);
    default:
      return out.error.set(ZIP_ER_OPNOTSUPP);
  }
}

zip_int64_t entry_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto* source = static_cast<detail::EntrySource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    case ZIP_SOURCE_OPEN:
      source->control->set_current(source->name);
      return 0;
    case ZIP_SOURCE_READ:
      try {
        return static_cast<zip_int64_t>(source->read(static_cast<char*>(data), length));
      } catch (const Failure& failure) {
        return source->fail(failure, ZIP_ER_READ);
      } catch (const std::bad_alloc&) {
        return source->error.set(ZIP_ER_MEMORY);
      }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, source->error.get());
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
      stat->size = source->size;
      stat->mtime = source->modified;
      stat->comp_method = ZIP_CM_DEFLATE;
      // The CRC is known once the data has been read, when libzip asks again.
      if (source->ended) {
        stat->valid |= ZIP_STAT_CRC;
        stat->crc = source->crc;
      }
      return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(source->error.get(), data, length);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    default:
      return source->error.set(ZIP_ER_OPNOTSUPP);
  }
}

std::time_t local_time_of(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

}  // namespace

std::time_t zip_storable_time(std::time_t modified) {
  auto first = [] { return local_time_of(1980, 1, 1, 0, 0, 0); };
  auto last = [] { return local_time_of(2107, 12, 31, 23, 59, 58); };
  const std::optional<std::tm> local = local_time(modified);
  // A time too far out for the calendar functions lies far outside the format too.
  if (!local) return modified < 0 ? first() : last();
  if (local->tm_year < 80) return first();
  if (local->tm_year > 207) return last();
  return modified;
}

ZipWriter::ZipWriter(const std::string& destination, JobControl& control)
    : control_(control),
      file_(checked_destination(destination)),
      exclusions_(destination, file_.fd()),
      output_(std::make_unique<detail::ZipOutput>()) {
  output_->fd = file_.fd();
  output_->destination = destination;
  ZipError error;
  zip_source_t* source = zip_source_function_create(output_callback, output_.get(), error.get());
  if (source != nullptr) {
    archive_.reset(zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, error.get()));
    if (!archive_) zip_source_free(source);
  }
  if (!archive_) throw error.failure();
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add_file(const std::string& path, const std::string& name, const FileInfo& info) {
  auto* state = new detail::EntrySource{.name = name,
                                        .size = info.size,
                                        .modified = zip_storable_time(info.modified_seconds),
                                        .failure = &read_failure_,
                                        .control = &control_,
                                        .piece = {},
                                        .error = {}};
  zip_source_t* source = zip_source_function(archive_.get(), entry_callback, state);
  if (source == nullptr) {
    delete state;
    throw Failure(zip_strerror(archive_.get()));
  }
  const zip_int64_t index =
      zip_file_add(archive_.get(), name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    throw Failure(zip_strerror(archive_.get()));
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  // An entry that replaced another of its name takes its place; libzip has freed the other.
  files_.resize(std::max<std::size_t>(files_.size(), entry + 1));
  files_[entry] = {state, path};
  if (zip_set_file_compression(archive_.get(), entry, ZIP_CM_DEFLATE, 6) != 0 ||
      zip_file_set_external_attributes(archive_.get(), entry, 0, ZIP_OPSYS_UNIX,
                                       (info.mode & 0xFFFFu) << 16) != 0)
    throw Failure(zip_strerror(archive_.get()));
}

void ZipWriter::add_folder_entry(const std::string& name) {
  const zip_int64_t index = zip_dir_add(archive_.get(), name.c_str(), ZIP_FL_ENC_GUESS);
  if (index < 0) throw Failure(zip_strerror(archive_.get()));
  const auto entry = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive_.get(), entry, ZIP_CM_DEFLATE, 6) != 0 ||
      zip_file_set_mtime(archive_.get(), entry, zip_storable_time(std::time(nullptr)), 0) != 0 ||
      zip_file_set_external_attributes(archive_.get(), entry, 0, ZIP_OPSYS_UNIX,
                                       folder_attributes) != 0)
    throw Failure(zip_strerror(archive_.get()));
}

void ZipWriter::finish() {
  // libzip writes the entries in the order of their indexes, and so the workers compress them.
  std::vector<DeflatedFiles::File> files;
  std::uint64_t total = 0;
  for (const FileEntry& entry : files_) {
    if (entry.source == nullptr) continue;
    entry.source->file = files.size();
    files.push_back({entry.path, entry.source->size});
    total += entry.source->size;
  }
  content_ = std::make_unique<DeflatedFiles>(std::move(files), control_);
  for (const FileEntry& entry : files_)
    if (entry.source != nullptr) entry.source->content = content_.get();
  control_.set_total(total, true);
  if (zip_close(archive_.get()) != 0) throw close_failure();
  archive_.release();  // zip_close freed it
  if (output_->removal_asked) file_.write(empty_archive, sizeof empty_archive);
  file_.commit();
}

Failure ZipWriter::close_failure() const {
  if (read_failure_) return *read_failure_;
  if (output_->write_failure) return *output_->write_failure;
  return Failure(zip_strerror(archive_.get()));
}

}  // namespace ombrix
