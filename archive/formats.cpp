#include "archive/formats.h"

#include <array>

#include "archive/engine/engine_archive.h"
#include "archive/stream/single_stream_extract.h"
#include "archive/stream/single_stream_reader.h"
#include "archive/tar/tar_extract.h"
#include "archive/tar/tar_reader.h"
#include "archive/zip/zip_extract.h"
#include "archive/zip/zip_layout.h"
#include "archive/zip/zip_reader.h"

namespace ombrix {
namespace {

// The bids, strongest first. A ZIP end record that accounts for the file's end is the surest
// sign there is; a TAR header whose checksum holds at the start of the content outbids an end
// record that lies inside the data (a TAR whose last member is a .jar or a .docx).
constexpr int zip_end_at_file_end = 80;
constexpr int tar_header = 60;
constexpr int zip_end_inside_data = 40;
constexpr int empty_tar = 20;
constexpr int stream_name = 10;
constexpr int any_file = 1;

int zip_bid(const std::string& path) {
  const std::optional<ZipLayout> layout = find_zip_layout(path);
  if (!layout) return 0;
  return layout->ends_at_file_end ? zip_end_at_file_end : zip_end_inside_data;
}

int tar_bid(const std::string& path) {
  switch (tar_evidence(path)) {
    case TarEvidence::header:
      return tar_header;
    case TarEvidence::empty_archive:
      return empty_tar;
    case TarEvidence::none:
      break;
  }
  return 0;
}

int single_stream_bid(const std::string& path) {
  return is_single_stream_name(path) ? stream_name : 0;
}

int engine_bid(const std::string&) { return any_file; }

// The formats that need no password to read their member directory, or nothing to cancel there.
std::vector<MemberRow> listed_zip(const std::string& path, const Password&, JobControl&) {
  return zip_rows(path);
}

std::vector<MemberRow> listed_tar(const std::string& path, const Password&, JobControl& control) {
  return tar_rows(path, control);
}

std::vector<MemberRow> listed_stream(const std::string& path, const Password&, JobControl&) {
  return single_stream_rows(path);
}

void tested_tar(const std::string& path, const Password&, JobControl& control) {
  test_tar(path, control);
}

void tested_stream(const std::string& path, const Password&, JobControl& control) {
  test_single_stream(path, control);
}

const std::array<ArchiveFormat, 4> formats{{
    {ArchiveKind::zip, zip_end_at_file_end, zip_bid, listed_zip, test_zip, safe_zip_extract},
    {ArchiveKind::tar, tar_header, tar_bid, listed_tar, tested_tar, safe_tar_extract},
    {ArchiveKind::single_stream, stream_name, single_stream_bid, listed_stream, tested_stream,
     extract_single_stream},
    {ArchiveKind::engine, any_file, engine_bid, engine_rows, test_with_engine,
     extract_with_engine},
}};

}  // namespace

const ArchiveFormat& archive_format(const std::string& path) {
  const ArchiveFormat* winner = &formats.back();
  int best = 0;
  for (const ArchiveFormat& format : formats) {
    if (format.highest_bid <= best) continue;  // it cannot win: an earlier format holds the tie
    const int bid = format.bid(path);
    if (bid > best) {
      best = bid;
      winner = &format;
    }
  }
  return *winner;
}

ArchiveKind archive_kind(const std::string& path) { return archive_format(path).kind; }

std::vector<MemberRow> list_archive(const std::string& path, const Password& password,
                                    JobControl& control) {
  return archive_format(path).rows(path, password, control);
}

}  // namespace ombrix
