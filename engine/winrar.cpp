#include "engine/winrar.h"

#include "base/platform.h"
#include "base/text.h"

namespace ombrix {

Args WinRar::list_args(const std::string& archive) const {
  return {"lb", "-c-", path_operand(archive)};
}

Args WinRar::extract_args(const std::string& archive, const std::vector<std::string>& names,
                          const std::string& dest_folder) const {
  Args args{"x", "-o+", "--", archive};  // after "--", nothing is a switch
  args.insert(args.end(), names.begin(), names.end());
  // The trailing separator marks the last argument as the destination folder.
  args.push_back(dest_folder + path_separator(this_platform));
  return args;
}

Args WinRar::test_args(const std::string& archive) const {
  return {"t", path_operand(archive)};
}

std::vector<ListedEntry> WinRar::read_listing(std::string_view output) const {
  std::vector<ListedEntry> entries;
  for (const std::string_view line : text::split_lines(output)) {
    const std::string_view trimmed = text::trim(line);
    if (!trimmed.empty()) entries.push_back({.name = std::string(trimmed)});
  }
  return entries;
}

Args WinRar::create_rar_args(const std::string& dest_archive,
                             const std::vector<std::string>& sources,
                             const std::optional<std::string>& password) {
  Args args{"a", "-ep1"};
  if (password) args.push_back("-hp" + *password);
  append_archive_and_sources(args, dest_archive, sources);
  return args;
}

Args WinRar::create_password_zip_args(const std::string& dest_archive,
                                      const std::vector<std::string>& sources,
                                      const std::string& password) {
  Args args{"a", "-afzip", "-ep1", "-p" + password};
  append_archive_and_sources(args, dest_archive, sources);
  return args;
}

}  // namespace ombrix
