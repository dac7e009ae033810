#pragma once

#include <optional>
#include <string>
#include <vector>


// The background work of every command: plain functions over the values the command bound.
// Each returns the result text shown to the user or throws Failure with the one sentence for it.
// The window and the command line call the same functions.
namespace ombrix::jobs {

// Reads the whole archive; "Archive test passed. No errors were found." when it is sound.
std::string test_archive(const std::string& archive_path);

// Extracts `names` (absent: every member) of the archive into `dest`, by the archive's kind;
// `password` goes to every ZIP entry. "Extracted successfully to:" and `dest` as given.
std::string extract(const std::string& archive_path, const std::string& dest,
                    const std::optional<std::vector<std::string>>& names,
                    const std::optional<std::string>& password);

// Writes a ZIP of `sources` in order: a folder (at the moment the job reaches it) as its files,
// named from the folder's own name down; anything else as one entry named by its base name.
// With a password WinRAR makes the ZIP instead. "ZIP created successfully:" and `dest`.
std::string create_zip(const std::string& dest, const std::vector<std::string>& sources,
                       const std::optional<std::string>& password);

// Writes a ZIP of `folder` at `dest`: its files, then a folder entry for each empty folder.
// "Folder compressed successfully:" and `dest`.
std::string compress_folder(const std::string& folder, const std::string& dest);

// Where folder compression puts the ZIP of `folder`: beside it, the folder's path without its
// trailing separators followed by ".zip" ("/work/Reports/" gives "/work/Reports.zip").
std::string folder_zip_destination(const std::string& folder);

// Writes a TAR.GZ holding each source under its base name. "TAR.GZ created successfully:" and
// `dest`.
std::string create_tar_gz(const std::string& dest, const std::vector<std::string>& sources);

// Runs the 7-Zip found when the command was given (`seven_zip`) to write a 7Z of `sources`,
// names encrypted too when there is a password. "7Z created successfully:" and `dest`.
std::string create_7z(const std::string& seven_zip, const std::string& dest,
                      const std::vector<std::string>& sources,
                      const std::optional<std::string>& password);

// Runs WinRAR to write a RAR of `sources`, names encrypted too when there is a password.
// "RAR created successfully:" and `dest`.
std::string create_rar(const std::string& dest, const std::vector<std::string>& sources,
                       const std::optional<std::string>& password);

}  // namespace ombrix::jobs
