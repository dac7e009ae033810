/*
 * Opens a ZIP archive for entry data through a libzip function source whose callback serves every
 * request from one FileWindow: positional reads of the file, shifted by the archive's start,
 * through a 256 KiB read-ahead buffer. open_zip_for_data builds the window, takes its start from
 * find_zip_layout and its size from the file, and hands the window to the source once the source
 * exists. From then on, the callback's FREE command deletes it. OPEN, SEEK, TELL and READ all work
 * on the window's single offset field, and STAT reports the window's size, so the reader sees the
 * archive begin where the stub ends.
 */
#include "archive/zip/zip_file_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "archive/zip/zip_error.h"
#include "archive/zip/zip_layout.h"
#include "base/failure.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "base/file_system.h"

namespace ombrix {
namespace {

// A read of at least this many bytes skips the buffer; a smaller read refills the buffer with this
// many bytes.
constexpr std::size_t buffer_size = 256 * 1024;

// The archive's bytes: the file from `start` (past a self-extractor's stub) to its end.
struct FileWindow {
  FileDescriptor file;
  zip_uint64_t start = 0;
  zip_uint64_t size = 0;
  zip_uint64_t offset = 0;  // where the next read begins, from `start`
  std::vector<char> buffer = std::vector<char>(buffer_size);
  zip_uint64_t buffered_from = 0;  // the buffer holds [buffered_from, buffered_from + buffered)
  zip_uint64_t buffered = 0;
  // Holds the last failure; the ERROR command copies it out to libzip.
  ZipError error;

  // Copies from the buffer while the offset lies inside it, otherwise reads the file at start +
  // offset, either straight into out or into the buffer for the next pass. It returns the bytes
  // copied, or -1 once the read error is recorded.
  zip_int64_t read(char* out, zip_uint64_t wanted) {
    // Clamps to what is left of the window: size 100, offset 90 and wanted 50 read 10 bytes; the
    // inner min keeps an offset past the end from wrapping round to a huge count.
    wanted = std::min(wanted, size - std::min(offset, size));
    zip_uint64_t done = 0;
    while (done < wanted) {
      if (offset >= buffered_from && offset < buffered_from + buffered) {
        const zip_uint64_t from_buffer = std::min(wanted - done, buffered_from + buffered - offset);
        std::memcpy(out + done, buffer.data() + (offset - buffered_from), from_buffer);
        done += from_buffer;
        offset += from_buffer;
        continue;
      }
      // A large read goes straight to the caller; a small one fills the buffer first.
      const bool direct = wanted - done >= buffer.size();
      char* target = direct ? out + done : buffer.data();
      const std::size_t length = direct ? wanted - done : buffer.size();
      const ssize_t got = read_full_at(file.get(), target, length, start + offset);
      if (got < 0) return error.set(ZIP_ER_READ, errno);
      if (got == 0) break;  // the file was cut short since it was opened
      if (direct) {
        done += static_cast<zip_uint64_t>(got);
        offset += static_cast<zip_uint64_t>(got);
      } else {
        // The buffer now starts at the current offset, so the next pass copies from its beginning;
        // a short fill near the file's end leaves buffered below the buffer's size.
        buffered_from = offset;
        buffered = static_cast<zip_uint64_t>(got);
      }
    }
    return static_cast<zip_int64_t>(done);
  }
};

// Implements libzip's function-source protocol over the FileWindow passed as state; any other
// command fails as not supported.
zip_int64_t window_callback(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto* window = static_cast<FileWindow*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      // Each open restarts at the window's first byte; the buffer stays valid, because
      // buffered_from still tags the range it holds.
      window->offset = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return window->read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, window->error.get());
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      // Only the size is reported; the other stat fields stay marked invalid.
      stat->size = window->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(window->error.get(), data, length);
    case ZIP_SOURCE_FREE:
      // The source owns the window, so nothing may use it after this command.
      delete window;
      return 0;
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t offset = zip_source_seek_compute_offset(window->offset, window->size, data,
                                                                length, window->error.get());
      if (offset < 0) return -1;
      window->offset = static_cast<zip_uint64_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(window->offset);
    // Names every command handled above; the -1 ends the list.
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
    default:
      return window->error.set(ZIP_ER_OPNOTSUPP);
  }
}

}  // namespace

ZipArchive open_zip_for_data(const std::string& path) {
  // Owned here until the source exists, so a throw before the release frees it.
  auto window = std::make_unique<FileWindow>();
  window->file = open_for_reading(path);
  const FileInfo info = file_info(window->file.get(), path);
  // The same start as open_zip takes, so that both see the same entries.
  window->start = find_zip_layout(path).value_or(ZipLayout{}).prefix;
  // A start past the file's end yields size 0 rather than a wrapped value.
  window->size =
      info.size - std::min<zip_uint64_t>(window->start, info.size);

  ZipError error;
  zip_source_t* source = zip_source_function_create(window_callback, window.get(), error.get());
  if (source == nullptr) throw error.failure();
  window.release();  // the source frees it
  ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, error.get()));
  if (!archive) {
    // On failure the source is still the caller's, and freeing it also deletes the window through
    // FREE.
    zip_source_free(source);
    throw error.failure();
  }
  return archive;
}

}  // namespace ombrix
