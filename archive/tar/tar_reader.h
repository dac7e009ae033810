#pragma once

#include <archive_entry.h>

#include <string>
#include <vector>

#include "archive/libarchive_reader.h"
#include "archive/member_row.h"
#include "base/job_control.h"

namespace ombrix {

// Opens `path` as a TAR archive, plain or compressed with gzip, bzip2, xz or Zstandard (found
// from the content), positioned before its first header. Throws Failure with the system's text
// when the file cannot be opened, and with the reader's text when it is no TAR.
LibarchiveReader open_tar(const std::string& path);

// Reads the next member header into `entry`: false at the end of the archive. Throws Failure
// with the reader's text when the header cannot be read.
bool next_tar_header(LibarchiveReader& reader, archive_entry*& entry);

// What the start of a file says of it as a TAR.
enum class TarEvidence {
  none,           // no TAR, plain or compressed
  empty_archive,  // the content is nothing but zero bytes, as an empty TAR is
  header,         // the first member's header reads, its checksum holds
};

// Opens the file as TAR, its compression found from the content, and reads the first header.
// Throws Failure with the system's text when the file cannot be opened at all.
TarEvidence tar_evidence(const std::string& path);

// The member's name as the member table shows it: UTF-8 (bytes that are not become U+FFFD), a
// folder's name without its trailing "/".
std::string tar_member_name(archive_entry* entry);

// One row per member, in archive order, made after every header has been read.
std::vector<MemberRow> tar_rows(const std::string& path, JobControl& control);

// Reads every header and every regular file's data to its end. Throws Failure with the reader's
// text when any of it cannot be read.
void test_tar(const std::string& path, JobControl& control);

}  // namespace ombrix
