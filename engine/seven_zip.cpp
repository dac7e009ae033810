#include "engine/seven_zip.h"

#include <algorithm>

#include "base/text.h"

namespace ombrix {
namespace {

// 7-Zip asks for a password it needs on its standard input and reads one line there: the
// password, or an empty line, which fails as a wrong password would. (An input that simply ends
// would stop it with "Break signaled".)
std::string password_input(const std::string& password) { return password + "\n"; }

constexpr std::string_view password_prompt = "Enter password";

// 7-Zip's bare listing has fixed columns: date and time (19 wide), attributes (5), size (12),
// packed size (12), one blank after each, then a second blank and the name. Solid archives
// leave the packed column blank for all but one member of a block, so counting fields would
// cut names.
constexpr std::size_t attributes_column = 20;
constexpr std::size_t size_column = 26;
constexpr std::size_t packed_column = 39;
constexpr std::size_t number_width = 12;
constexpr std::size_t name_column = 53;
constexpr std::size_t fields_before_name = 5;

// Whether the line has the blanks between 7-Zip's columns where they belong and a name after.
bool fits_columns(std::string_view line) {
  if (line.size() <= name_column) return false;
  for (const std::size_t blank : {attributes_column - 1, size_column - 1, packed_column - 1,
                                  name_column - 2, name_column - 1}) {
    if (line[blank] != ' ') return false;
  }
  return true;
}

// The number in a column, or nothing when the column holds none.
std::optional<std::uint64_t> number_in_column(std::string_view line, std::size_t column) {
  const std::string_view cell = text::trim(line.substr(column, number_width));
  if (cell.empty() ||
      !std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char digit : cell) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  return value;
}

ListedEntry entry_by_columns(std::string_view line) {
  return {.name = std::string(line.substr(name_column)),
          .size = number_in_column(line, size_column),
          .packed = number_in_column(line, packed_column),
          .folder = line[attributes_column] == 'D'};
}

// Skips one run of white space or of other characters from `pos`; `space` says which.
std::size_t skip_run(std::string_view line, std::size_t pos, bool space) {
  while (pos < line.size()) {
    std::size_t next = pos;
    if (text::is_space(text::next_code_point(line, next)) != space) break;
    pos = next;
  }
  return pos;
}

// A line split into white-space separated fields: when it has more than five, the rest of the
// line from the sixth, else the whole (trimmed) line.
std::string name_by_fields(std::string_view trimmed) {
  std::size_t pos = 0;
  for (std::size_t field = 0; field < fields_before_name; ++field) {
    pos = skip_run(trimmed, pos, false);
    pos = skip_run(trimmed, pos, true);
  }
  return std::string(pos < trimmed.size() ? trimmed.substr(pos) : trimmed);
}

}  // namespace

EngineCommand SevenZip::list(const std::string& archive, const Password& password) const {
  return {{"l", "-ba", path_operand(archive)}, password_input(password.value_or(""))};
}

EngineCommand SevenZip::extract(const std::string& archive, const std::vector<std::string>& names,
                                const std::string& dest_folder, const Password& password) const {
  Args args{"x", "-y", "-o" + dest_folder, "--", archive};  // after "--", nothing is a switch
  args.insert(args.end(), names.begin(), names.end());
  return {args, password_input(password.value_or(""))};
}

EngineCommand SevenZip::test(const std::string& archive, const Password& password) const {
  return {{"t", path_operand(archive)}, password_input(password.value_or(""))};
}

RunVerdict SevenZip::verdict(const std::string& out, const std::string& err, unsigned long,
                             bool had_password) const {
  const std::string said = text::ascii_lower(err + "\n" + out);
  if (said.find("wrong password") != std::string::npos)
    return had_password ? RunVerdict::wrong_password : RunVerdict::needs_password;
  if (said.find("open the file as archive") != std::string::npos ||
      said.find("is not archive") != std::string::npos)
    return RunVerdict::not_an_archive;
  return RunVerdict::failed;
}

std::vector<ListedEntry> SevenZip::read_listing(std::string_view output) const {
  std::vector<ListedEntry> entries;
  for (const std::string_view line : text::split_lines(output)) {
    const std::string_view trimmed = text::trim(line);
    if (trimmed.empty()) continue;
    // The question 7-Zip asks on its normal output before it reads the password.
    if (entries.empty() && trimmed.starts_with(password_prompt)) continue;
    if (fits_columns(line))
      entries.push_back(entry_by_columns(line));
    else
      entries.push_back({.name = name_by_fields(trimmed)});
  }
  return entries;
}

EngineCommand SevenZip::create(const std::string& dest_archive,
                              const std::vector<std::string>& sources,
                              const Password& password) {
  Args args{"a", "-t7z", "-mx=7"};
  if (password) {
    args.push_back("-p");
    args.push_back("-mhe=on");  // names are encrypted too
  }
  append_archive_and_sources(args, dest_archive, sources);
  return {args, password ? password_input(*password) : ""};
}

}  // namespace ombrix
