#pragma once

#include <string>
#include <vector>

#include "archive/formats.h"
#include "base/job_control.h"
#include "base/password.h"

// The background work of every command: plain functions over the values the command bound.
// Each returns the result text shown to the user or throws Failure with the one sentence for it.
// Each reports its progress to `control` and stops with "Cancelled" soon after it is cancelled,
// leaving what was complete and nothing half-written under a final name. The window and the
// command line call the same functions.
namespace ombrix::jobs {

// Reads the whole archive, offering `password` to encrypted members; "Archive test passed. No
// errors were found." when it is sound.
std::string test_archive(const std::string& archive_path, const Password& password = {},
                         JobControl& control = JobControl::unwatched());

// Extracts as `request` asks, by the archive's kind. "Extracted successfully to:" and the
// destination as given, then what became of the files it replaced, if any.
std::string extract(const ExtractionRequest& request,
                    JobControl& control = JobControl::unwatched());

// Writes a ZIP of `sources` in order: a folder (at the moment the job reaches it) as its files,
// named from the folder's own name down; anything else as one entry named by its base name.
// With a password WinRAR makes the ZIP instead. "ZIP created successfully:" and `dest`.
std::string create_zip(const std::string& dest, const std::vector<std::string>& sources,
                       const Password& password, JobControl& control = JobControl::unwatched());

// Writes a ZIP of `folder` at `dest`: its files, then a folder entry for each empty folder.
// "Folder compressed successfully:" and `dest`.
std::string compress_folder(const std::string& folder, const std::string& dest,
                            JobControl& control = JobControl::unwatched());

// Where folder compression puts the ZIP of `folder`: beside it, the folder's path without its
// trailing separators followed by ".zip" ("/work/Reports/" gives "/work/Reports.zip").
std::string folder_zip_destination(const std::string& folder);

// Writes a TAR.GZ holding each source under its base name. "TAR.GZ created successfully:" and
// `dest`.
std::string create_tar_gz(const std::string& dest, const std::vector<std::string>& sources,
                          JobControl& control = JobControl::unwatched());

// Runs the 7-Zip found when the command was given (`seven_zip`) to write a 7Z of `sources`,
// names encrypted too when there is a password. "7Z created successfully:" and `dest`.
std::string create_7z(const std::string& seven_zip, const std::string& dest,
                      const std::vector<std::string>& sources, const Password& password,
                      JobControl& control = JobControl::unwatched());

// Runs WinRAR to write a RAR of `sources`, names encrypted too when there is a password.
// "RAR created successfully:" and `dest`.
std::string create_rar(const std::string& dest, const std::vector<std::string>& sources,
                       const Password& password, JobControl& control = JobControl::unwatched());

}  // namespace ombrix::jobs
