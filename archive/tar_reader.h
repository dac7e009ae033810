#pragma once

#include <archive_entry.h>

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/member_row.h"

namespace ombrix {

// Opens `path` as a TAR archive, plain or compressed with gzip, bzip2, xz or Zstandard (found
// from the content), positioned before its first header. Throws Failure with the system's text
// when the file cannot be opened, and with the reader's text when it is no TAR.
ArchiveReader open_tar(const std::string& path);

// Reads the next member header into `entry`: false at the end of the archive. Throws Failure
// with the reader's text when the header cannot be read.
bool next_tar_header(ArchiveReader& reader, archive_entry*& entry);

// Whether the file opens as TAR and its first header reads (512 zero bytes are an empty TAR).
// Throws Failure with the system's text when the file cannot be opened at all.
bool is_tar(const std::string& path);

// The member's name as the member table shows it: UTF-8 (bytes that are not become U+FFFD), a
// folder's name without its trailing "/".
std::string tar_member_name(archive_entry* entry);

// One row per member, in archive order, made after every header has been read.
std::vector<MemberRow> tar_rows(const std::string& path);

// Reads every header and every regular file's data to its end. Throws Failure with the reader's
// text when any of it cannot be read.
void test_tar(const std::string& path);

}  // namespace ombrix
