#pragma once

#include <optional>

#include "engine/archive_engine.h"

namespace ombrix {

// WinRAR (WinRAR.exe, rar.exe, unrar.exe; rar and unrar on Linux).
class WinRar : public ArchiveEngine {
 public:
  using ArchiveEngine::ArchiveEngine;

  Args list_args(const std::string& archive) const override;
  Args extract_args(const std::string& archive, const std::vector<std::string>& names,
                    const std::string& dest_folder) const override;
  Args test_args(const std::string& archive) const override;
  // Every line is a name whole.
  std::vector<ListedEntry> read_listing(std::string_view output) const override;

  // Create RAR: names without the sources' parent folders; a password also encrypts the names.
  static Args create_rar_args(const std::string& dest_archive,
                              const std::vector<std::string>& sources,
                              const std::optional<std::string>& password);
  // A ZIP whose entries' contents are protected by `password` (names stay readable).
  static Args create_password_zip_args(const std::string& dest_archive,
                                       const std::vector<std::string>& sources,
                                       const std::string& password);
};

}  // namespace ombrix
