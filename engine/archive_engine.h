#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/password.h"

namespace ombrix {

// The words passed to an engine after its path, one argument each, never through a shell.
using Args = std::vector<std::string>;

// A command line for an engine and what it finds on its standard input.
struct EngineCommand {
  Args args;
  std::string input;

  bool operator==(const EngineCommand&) const = default;
};

// What a failed run of an engine says about the archive.
enum class RunVerdict { failed, needs_password, wrong_password, not_an_archive };

// What one line of an engine's bare listing tells of a member.
struct ListedEntry {
  std::string name;
  std::optional<std::uint64_t> size{};
  std::optional<std::uint64_t> packed{};
  std::optional<bool> folder{};  // absent when the line does not say

  bool operator==(const ListedEntry&) const = default;
};

// An installed 7-Zip or WinRAR: its executable, the command lines it takes for the archives
// Ombrix hands to it, and the reader of its bare listing. Callers ask the engine for its command
// line and never choose between the engines' forms themselves.
class ArchiveEngine {
 public:
  explicit ArchiveEngine(std::string executable) : executable_(std::move(executable)) {}
  virtual ~ArchiveEngine() = default;

  const std::string& executable() const { return executable_; }

  // Each command tells the engine the password, or tells it plainly that there is none, so that
  // an encrypted archive ends the run with the engine's word for it instead of a question on
  // its standard input. `names` empty means every member.
  virtual EngineCommand list(const std::string& archive, const Password& password) const = 0;
  virtual EngineCommand extract(const std::string& archive, const std::vector<std::string>& names,
                                const std::string& dest_folder,
                                const Password& password) const = 0;
  virtual EngineCommand test(const std::string& archive, const Password& password) const = 0;

  // The members of the list command's normal output; lines empty after trimming add nothing.
  virtual std::vector<ListedEntry> read_listing(std::string_view output) const = 0;

  // What a rejected run's outputs say: a password is missing or wrong, the file is no archive
  // this engine reads, or something else.
  virtual RunVerdict verdict(const std::string& out, const std::string& err, unsigned long exit_code,
                             bool had_password) const = 0;

 private:
  std::string executable_;
};

// A path as an engine operand: unchanged, but for a relative path that begins with "-", which
// would be read as a switch ("-sdel" deletes the sources) and gets "./" in front.
std::string path_operand(const std::string& path);

// Appends a new archive's path and its sources' paths, as creation command lines end.
void append_archive_and_sources(Args& args, const std::string& dest_archive,
                                const std::vector<std::string>& sources);

// The engine at `executable`: 7-Zip when its file name, lower-cased, begins with "7z", else
// WinRAR (WinRAR.exe, rar, unrar).
std::unique_ptr<ArchiveEngine> engine_at(const std::string& executable);

}  // namespace ombrix
