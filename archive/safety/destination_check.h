#pragma once

#include <string>
#include <unordered_map>

namespace ombrix {

// Why an extraction refuses a link among the members: a link could lead later writes out of D.
inline constexpr const char* link_refused_text =
    "Archive contains a link that cannot be safely extracted.";

// The one check every ZIP and TAR extraction makes before it writes anything: a member name N
// may be extracted into D only if D joined with N, resolved through the links and junctions
// that exist on disk (parts that do not exist yet taken as written), is D's real path itself or
// lies below it. Text comparison, so "../D-evil/x" is not inside "D".
class DestinationCheck {
 public:
  // Resolves D's real path once. Throws Failure when D cannot be resolved.
  explicit DestinationCheck(const std::string& destination);

  // Gives the real path `name` resolves to below D (D's own real path for "." and the like).
  // Throws Failure("Unsafe path found inside archive; extraction stopped.") when `name` would
  // land outside D, or when its path cannot be resolved at all (a link loop, a name too long).
  std::string check(const std::string& name);

  const std::string& real_destination() const { return real_; }

 private:
  std::string real_;
  std::string root_;  // real_ ending in exactly one "/"
  std::string destination_;
  // Folders already resolved in this extraction: nothing is written before every name passed,
  // so a folder resolves the same way for every member below it.
  std::unordered_map<std::string, std::string> resolved_folders_;
};

// The real path of `path` (made absolute against the current folder): every link on the way
// resolved, the parts that do not exist taken as written after "." and ".." are resolved.
// Throws Failure with the system's text when it cannot be resolved (a link loop, a name too
// long, a folder that cannot be searched).
std::string resolve_real_path(const std::string& path);

}  // namespace ombrix
