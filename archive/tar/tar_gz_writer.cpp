#include "archive/tar/tar_gz_writer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "archive/compression/deflated_files.h"
#include "archive/stream/gzip_writer.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "base/file_system.h"
#include "base/system_calls.h"
#include "base/text.h"

namespace ombrix {

namespace {

struct EntryFree {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

}  // namespace

std::string gzip_header_name(const std::string& destination) {
  const std::string base = base_name(destination);
  std::string latin1;
  for (std::size_t pos = 0; pos < base.size();) {
    const char32_t code_point = text::next_code_point(base, pos);
    if (code_point > 0xFF) return "";  // U+FFFD stands for bytes that are no UTF-8 too
    latin1 += static_cast<char>(code_point);
  }
  if (latin1.ends_with(".gz")) latin1.resize(latin1.size() - 3);
  return latin1;
}

la_ssize_t TarGzWriter::write_callback(archive*, void* self, const void* bytes, size_t size) {
  auto* writer = static_cast<TarGzWriter*>(self);
  try {
    writer->gzip_->write(bytes, size);
    return static_cast<la_ssize_t>(size);
  } catch (...) {
    writer->output_failure_ = std::current_exception();
    return -1;
  }
}

int TarGzWriter::close_callback(archive*, void* self) {
  auto* writer = static_cast<TarGzWriter*>(self);
  try {
    writer->gzip_->finish();
    return ARCHIVE_OK;
  } catch (...) {
    writer->output_failure_ = std::current_exception();
    return ARCHIVE_FATAL;
  }
}

TarGzWriter::TarGzWriter(const std::string& destination, JobControl& control)
    : control_(control),
      file_(checked_destination(destination)),
      exclusions_(destination, file_.fd()),
      gzip_(std::make_unique<GzipWriter>(file_, gzip_header_name(destination))),
      writer_(archive_write_new()),
      links_(archive_entry_linkresolver_new()),
      buffer_(1024 * 1024) {
  if (!writer_ || !links_) throw Failure("The TAR writer could not be started.");
  archive* writer = writer_.get();
  // 20 blocks of 512 bytes, the last one padded too: libarchive pads only when it writes through
  // callbacks, as it does here.
  if (archive_write_set_format_pax(writer) != ARCHIVE_OK ||
      archive_write_add_filter_none(writer) != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(writer, 10240) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(writer, 0) != ARCHIVE_OK ||
      archive_write_open2(writer, this, nullptr, write_callback, close_callback, nullptr) !=
          ARCHIVE_OK)
    throw writer_failure();
  archive_entry_linkresolver_set_strategy(links_.get(), archive_format(writer));
}

TarGzWriter::~TarGzWriter() {
  // A failed archive is thrown away: no end blocks are written into the temporary file.
  if (!finished_ && writer_) archive_write_fail(writer_.get());
}

void TarGzWriter::add(const std::string& path, const std::string& name) {
  const std::optional<FileInfo> info = file_info(path, false);
  if (!info) throw system_failure(ENOENT, path);
  // A socket has no form in a TAR.
  if (exclusions_.excludes(path, *info) || info->type() == file_type::socket) return;
  if (!info->is_folder()) {
    write_member(path, name, *info);
    return;
  }
  if (!name.empty()) write_member(path, name + '/', *info);
  std::vector<std::string> names = list_folder(path);
  std::sort(names.begin(), names.end());  // by bytes: by code point for UTF-8 names
  for (const std::string& item : names) add(join_path(path, item), join_entry_name(name, item));
}

void TarGzWriter::write_member(const std::string& path, const std::string& name,
                               const FileInfo& info) {
  control_.check();
  control_.set_current(name);
  std::unique_ptr<archive_entry, EntryFree> owner(archive_entry_new());
  archive_entry* entry = owner.get();
  archive_entry_set_pathname_utf8(entry, name.c_str());
  archive_entry_set_mode(entry, info.mode);
  archive_entry_set_size(entry, static_cast<la_int64_t>(info.size));
  // Only the modification time is kept, and no owner: the archive does not tell who made it.
  archive_entry_set_mtime(entry, info.modified_seconds, info.modified_nanoseconds);
  archive_entry_set_uid(entry, 0);
  archive_entry_set_gid(entry, 0);
  // What finds a file's other hard links, and what a device member stands for.
  archive_entry_set_dev(entry, info.identity.device);
  archive_entry_set_ino64(entry, static_cast<la_int64_t>(info.identity.index));
  archive_entry_set_nlink(entry, static_cast<unsigned>(info.link_count));
  archive_entry_set_rdev(entry, info.device_number);
  if (info.is_link()) archive_entry_set_symlink_utf8(entry, read_link(path).c_str());

  archive_entry* spare = nullptr;
  archive_entry_linkify(links_.get(), &entry, &spare);  // a later hard link names the first
  const bool has_content = info.is_regular() && archive_entry_hardlink(entry) == nullptr;
  FileDescriptor content;
  if (has_content) content = open_for_reading(path);  // before the header: no member without it

  if (archive_write_header(writer_.get(), entry) < ARCHIVE_WARN) throw writer_failure();
  if (has_content) write_content(path, content.get(), static_cast<std::int64_t>(info.size));
}

void TarGzWriter::write_content(const std::string& path, int fd, std::int64_t size) {
  sys::advise_sequential_reading(fd);
  std::int64_t left = size;
  while (left > 0) {
    control_.check();
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer_.size())));
    const std::size_t got = read_some(fd, buffer_.data(), want, path);
    // The header already holds the size: a file that shrank cannot be stored as it stood.
    if (got == 0) throw shorter_file_failure(path);
    if (archive_write_data(writer_.get(), buffer_.data(), got) < 0) throw writer_failure();
    left -= static_cast<std::int64_t>(got);
    control_.advance(got);
  }
}

void TarGzWriter::finish() {
  // libarchive 3.6.2 drops what the close callback returns: the gzip stream's last failure
  // (the disk filled while it was finished) is looked at here.
  if (archive_write_close(writer_.get()) != ARCHIVE_OK || output_failure_) throw writer_failure();
  finished_ = true;
  file_.commit();
}

Failure TarGzWriter::writer_failure() {
  if (output_failure_) {
    try {
      std::rethrow_exception(output_failure_);
    } catch (const Failure& failure) {
      return failure;
    }
  }
  const char* text = archive_error_string(writer_.get());
  return Failure(text != nullptr ? text : "The TAR writer failed.");
}

}  // namespace ombrix
