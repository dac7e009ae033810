/*
 * Gives WinRAR's command lines for listing, extracting, testing and creating archives. The
 * password travels as a switch and the standard input stays empty. verdict sorts a failed run by
 * exit code and message text. read_listing takes each non-blank line as one member name.
 */
#include "engine/winrar.h"

#include "base/platform.h"
#include "base/text.h"

namespace ombrix {

namespace {

// With no password, "-p-" tells WinRAR not to ask for one; with "abc", the switch is "-pabc".
std::string password_switch(const Password& password) { return password ? "-p" + *password : "-p-"; }

}  // namespace

EngineCommand WinRar::list(const std::string& archive, const Password& password) const {
  // "lb" lists bare names, one per line, and "-c-" keeps archive comments out of that output.
  return {{"lb", "-c-", password_switch(password), path_operand(archive)}, ""};
}

EngineCommand WinRar::extract(const std::string& archive, const std::vector<std::string>& names,
                              const std::string& dest_folder, const Password& password) const {
  Args args{"x", "-o+", password_switch(password), "--", archive};  // after "--", no switch
  args.insert(args.end(), names.begin(), names.end());
  // The trailing separator marks the last argument as the destination folder.
  args.push_back(dest_folder + path_separator(this_platform));
  // The input stays empty because the password is already on the argument list.
  return {args, ""};
}

EngineCommand WinRar::test(const std::string& archive, const Password& password) const {
  return {{"t", password_switch(password), path_operand(archive)}, ""};
}

// WinRAR ends with 11 for a wrong password, and names it in its messages.
RunVerdict WinRar::verdict(const std::string& out, const std::string& err,
                           unsigned long exit_code, bool had_password) const {
  // The password test runs before the format test. So exit code 11 alone, or any message
  // containing "password", classes the run as a password case, even when a format message is
  // present too.
  constexpr unsigned long wrong_password_code = 11;
  const std::string said = text::ascii_lower(err + "\n" + out);
  if (exit_code == wrong_password_code || said.find("password") != std::string::npos)
    return had_password ? RunVerdict::wrong_password : RunVerdict::needs_password;
  if (said.find("not rar archive") != std::string::npos ||
      said.find("unknown archive format") != std::string::npos)
    return RunVerdict::not_an_archive;
  return RunVerdict::failed;
}

std::vector<ListedEntry> WinRar::read_listing(std::string_view output) const {
  std::vector<ListedEntry> entries;
  for (const std::string_view line : text::split_lines(output)) {
    const std::string_view trimmed = text::trim(line);
    // Only the name is filled; size, packed size and the folder flag keep ListedEntry's defaults.
    if (!trimmed.empty()) entries.push_back({.name = std::string(trimmed)});
  }
  return entries;
}

EngineCommand WinRar::create_rar(const std::string& dest_archive,
                                 const std::vector<std::string>& sources,
                                 const Password& password) {
  Args args{"a", "-ep1"};
  // With no password, no switch is added and the archive is not encrypted.
  if (password) args.push_back("-hp" + *password);
  append_archive_and_sources(args, dest_archive, sources);
  return {args, ""};
}

EngineCommand WinRar::create_password_zip(const std::string& dest_archive,
                                          const std::vector<std::string>& sources,
                                          const std::string& password) {
  // For password "abc", this gives "a", "-afzip", "-ep1", "-pabc", then the archive and the
  // sources.
  Args args{"a", "-afzip", "-ep1", "-p" + password};
  append_archive_and_sources(args, dest_archive, sources);
  return {args, ""};
}

}  // namespace ombrix
