#include "archive/engine_archive.h"

#include <algorithm>
#include <cstdint>

#include "archive/fmt.h"
#include "archive/row_type.h"
#include "engine/discovery.h"
#include "engine/engine_args.h"
#include "engine/runners.h"
#include "engine/text.h"

namespace ombrix {
namespace {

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

// The byte-size text of a column that holds a number, else empty.
std::string size_column_text(std::string_view line, std::size_t column) {
  const std::string_view cell = text::trim(line.substr(column, number_width));
  if (cell.empty() ||
      !std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return "";
  }
  std::uint64_t value = 0;
  for (const char digit : cell) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  return fmt(value);
}

MemberRow seven_zip_row(std::string_view line) {
  std::string name(line.substr(name_column));
  const bool folder = line[attributes_column] == 'D';
  std::string type = folder ? "Folder" : suffix_or(name, "File");
  return {.name = std::move(name),
          .size = size_column_text(line, size_column),
          .packed = size_column_text(line, packed_column),
          .type = std::move(type)};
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

MemberRow whole_line_row(std::string name) {
  std::string type = suffix_or(name, "Folder");
  return {.name = std::move(name), .size = "", .packed = "", .type = std::move(type)};
}

}  // namespace

std::vector<MemberRow> engine_listing_rows(std::string_view output, bool seven_zip) {
  std::vector<MemberRow> rows;
  for (const std::string_view line : text::split_lines(output)) {
    const std::string_view trimmed = text::trim(line);
    if (trimmed.empty()) continue;
    if (!seven_zip) {
      rows.push_back(whole_line_row(std::string(trimmed)));
    } else if (fits_columns(line)) {
      rows.push_back(seven_zip_row(line));
    } else {
      rows.push_back(whole_line_row(name_by_fields(trimmed)));
    }
  }
  return rows;
}

std::vector<MemberRow> engine_rows(const std::string& path) {
  const FinishedRun run =
      run_engine(engine_args::seven_zip_list(path), engine_args::winrar_list(path));
  return engine_listing_rows(run.out, is_seven_zip(run.engine));
}

void test_with_engine(const std::string& path) {
  run_engine(engine_args::test(path), engine_args::test(path));
}

}  // namespace ombrix
