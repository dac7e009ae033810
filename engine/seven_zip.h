#pragma once

#include "engine/archive_engine.h"

namespace ombrix {

// 7-Zip (7z, 7za, 7zz; 7z.exe, 7za.exe on Windows).
class SevenZip : public ArchiveEngine {
 public:
  using ArchiveEngine::ArchiveEngine;

  Args list_args(const std::string& archive) const override;
  Args extract_args(const std::string& archive, const std::vector<std::string>& names,
                    const std::string& dest_folder) const override;
  Args test_args(const std::string& archive) const override;
  // Reads 7-Zip's fixed columns (date and time, attributes, size, packed size, then the name
  // from column 53); a line that does not fit them gives the rest of the line from its sixth
  // field, or the whole line when it has five fields or fewer.
  std::vector<ListedEntry> read_listing(std::string_view output) const override;

  // Create 7Z: type 7z, level 7. With a password, which also encrypts the names, 7-Zip reads it
  // from its standard input (password_input), so that it never stands on an argument list that
  // every local user can read while 7-Zip runs.
  static Args create_args(const std::string& dest_archive, const std::vector<std::string>& sources,
                          bool with_password);
  static std::string password_input(const std::string& password);
};

}  // namespace ombrix
