#pragma once

#include "engine/archive_engine.h"

namespace ombrix {

// 7-Zip (7z, 7za, 7zz; 7z.exe, 7za.exe on Windows).
class SevenZip : public ArchiveEngine {
 public:
  using ArchiveEngine::ArchiveEngine;

  // The password goes as one line of standard input, which 7-Zip reads when it needs one; an
  // empty line when there is none.
  EngineCommand list(const std::string& archive, const Password& password) const override;
  EngineCommand extract(const std::string& archive, const std::vector<std::string>& names,
                        const std::string& dest_folder, const Password& password) const override;
  EngineCommand test(const std::string& archive, const Password& password) const override;
  // Reads 7-Zip's fixed columns (date and time, attributes, size, packed size, then the name
  // from column 53); a line that does not fit them gives the rest of the line from its sixth
  // field, or the whole line when it has five fields or fewer. 7-Zip's question for the
  // password, before the first member, is no member.
  std::vector<ListedEntry> read_listing(std::string_view output) const override;
  RunVerdict verdict(const std::string& out, const std::string& err, unsigned long exit_code,
                     bool had_password) const override;

  // Create 7Z: type 7z, level 7. With a password, which also encrypts the names, 7-Zip reads it
  // from its standard input, so that it never stands on an argument list that every local user
  // can read while 7-Zip runs.
  static EngineCommand create(const std::string& dest_archive,
                              const std::vector<std::string>& sources, const Password& password);
};

}  // namespace ombrix
