#pragma once

#include "engine/archive_engine.h"

namespace ombrix {

// WinRAR (WinRAR.exe, rar.exe, unrar.exe; rar and unrar on Linux).
class WinRar : public ArchiveEngine {
 public:
  using ArchiveEngine::ArchiveEngine;

  // "-p-" tells WinRAR there is no password; a given one goes as "-p" and the password (WinRAR
  // reads no password from a pipe).
  EngineCommand list(const std::string& archive, const Password& password) const override;
  EngineCommand extract(const std::string& archive, const std::vector<std::string>& names,
                        const std::string& dest_folder, const Password& password) const override;
  EngineCommand test(const std::string& archive, const Password& password) const override;
  // Every line is a name whole.
  std::vector<ListedEntry> read_listing(std::string_view output) const override;
  RunVerdict verdict(const std::string& out, const std::string& err, unsigned long exit_code,
                     bool had_password) const override;

  // Create RAR: names without the sources' parent folders; a password also encrypts the names.
  static EngineCommand create_rar(const std::string& dest_archive,
                                  const std::vector<std::string>& sources,
                                  const Password& password);
  // A ZIP whose entries' contents are protected by `password` (names stay readable).
  static EngineCommand create_password_zip(const std::string& dest_archive,
                                           const std::vector<std::string>& sources,
                                           const std::string& password);
};

}  // namespace ombrix
