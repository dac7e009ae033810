#include "archive/stream/single_stream_reader.h"

#include <archive_entry.h>

#include "archive/suffix_text.h"
#include "base/paths.h"
#include "base/text.h"

namespace ombrix {
namespace {

struct Decompressor {
  int code;
  const char* name;
  int (*enable)(archive*);  // none for gzip, which GzipReader decompresses
};

const Decompressor gzip{ARCHIVE_FILTER_GZIP, "gzip", nullptr};
const Decompressor bzip2{ARCHIVE_FILTER_BZIP2, "bzip2", archive_read_support_filter_bzip2};
const Decompressor xz{ARCHIVE_FILTER_XZ, "xz", archive_read_support_filter_xz};

const Decompressor& decompressor_for(const std::string& path) {
  const std::string lower = text::ascii_lower(path);
  if (lower.ends_with(".gz")) return gzip;
  if (lower.ends_with(".bz2")) return bzip2;
  return xz;
}

}  // namespace

bool is_single_stream_name(const std::string& path) {
  const std::string lower = text::ascii_lower(path);
  return lower.ends_with(".gz") || lower.ends_with(".bz2") || lower.ends_with(".xz");
}

std::string single_stream_member_name(const std::string& path) {
  std::string name = base_name(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  std::string stem = name.substr(0, dot);
  if (stem.find_first_not_of('.') == std::string::npos) return name;
  return stem;
}

SingleStream::SingleStream(const std::string& path) : reader_(path) {
  const Decompressor& decompressor = decompressor_for(path);
  archive* a = reader_.get();
  // The raw format takes the decompressed data, the empty format a stream of no data.
  archive_read_support_format_raw(a);
  archive_read_support_format_empty(a);
  if (decompressor.enable == nullptr) {
    if (!reader_.start_through_gzip()) throw reader_.failure();
  } else {
    // Offered rather than forced: the raw format would then take any other bytes as they are,
    // which the filter check below refuses.
    if (decompressor.enable(a) < ARCHIVE_WARN) throw reader_.failure();
    if (!reader_.start()) throw reader_.failure();
    if (archive_filter_code(a, 0) != decompressor.code) {
      throw Failure("The file is not in " + std::string(decompressor.name) + " format.");
    }
  }
  // Data the decompressor rejects while the formats look at it leaves the empty format
  // matching, with the decompressor's error recorded.
  if (archive_errno(a) != 0) throw reader_.failure();
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(a, &entry);
  if (status == ARCHIVE_EOF) {
    empty_ = true;
  } else if (status != ARCHIVE_OK) {
    throw reader_.failure();
  }
}

void SingleStream::read(const std::function<void(std::string_view)>& sink) {
  if (!empty_) reader_.read_data(sink);
}

std::vector<MemberRow> single_stream_rows(const std::string& path) {
  std::string name = single_stream_member_name(path);
  std::string type = suffix_text_or(name, "File");
  return {{.name = std::move(name), .size = "", .packed = "", .type = std::move(type)}};
}

void test_single_stream(const std::string& path, JobControl& control) {
  SingleStream stream(path);
  control.set_total(stream.file_size(), true);
  stream.read([&](std::string_view) {
    control.check();
    control.set_done(stream.position());
  });
}

}  // namespace ombrix
