#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/member_row.h"
#include "archive/safety/replaced_files.h"
#include "base/job_control.h"
#include "base/password.h"

namespace ombrix {

enum class ArchiveKind { zip, tar, single_stream, engine };

using Names = std::optional<std::vector<std::string>>;  // absent: every member

// What an extraction is asked to do.
struct ExtractionRequest {
  std::string archive;
  std::string dest;
  Names names;
  Password password;
  ReplacedFiles* replaced = nullptr;  // none: existing files are replaced outright
};

// One way of handling archives: how strongly it claims a file, and its listing, integrity test
// and extraction. Each format bids from the evidence it checked; the highest bid wins the file,
// ties going to the earlier format in the order ZIP, TAR, single stream, engine. The work
// reports its progress to the JobControl and stops with "Cancelled" when it is cancelled.
struct ArchiveFormat {
  ArchiveKind kind;
  int highest_bid;  // what `bid` can give at most, so a lower format need not be asked
  // 0 when the file is not of this format. Throws Failure with the system's text when the file
  // cannot be opened where that decides (the TAR format).
  int (*bid)(const std::string& path);
  // The member table's rows, in listing order, read whole before the first is given.
  std::vector<MemberRow> (*rows)(const std::string& path, const Password& password,
                                 JobControl& control);
  // Reads the whole archive; throws Failure on the first damage found.
  void (*test)(const std::string& path, const Password& password, JobControl& control);
  void (*extract)(const ExtractionRequest& request, JobControl& control);
};

// The kind test: the format that wins the file at `path`, decided afresh at every call.
const ArchiveFormat& archive_format(const std::string& path);

ArchiveKind archive_kind(const std::string& path);

// The member table's rows for the archive at `path`, by its format. Throws Failure with the
// reader's, the system's or the engine runner's text.
std::vector<MemberRow> list_archive(const std::string& path, const Password& password = {},
                                    JobControl& control = JobControl::unwatched());

}  // namespace ombrix
