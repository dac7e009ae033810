#include "archive/engine/engine_archive.h"

#include "archive/byte_size_text.h"
#include "archive/suffix_text.h"
#include "engine/runners.h"

namespace ombrix {
namespace {

std::string size_cell(const std::optional<std::uint64_t>& size) {
  return size ? byte_size_text(*size) : "";
}

std::string type_of(const ListedEntry& entry) {
  if (!entry.folder) return suffix_text_or(entry.name, "Folder");  // a name alone tells nothing
  return *entry.folder ? "Folder" : suffix_text_or(entry.name, "File");
}

}  // namespace

std::vector<MemberRow> engine_listing_rows(const ArchiveEngine& engine, std::string_view output) {
  std::vector<MemberRow> rows;
  for (ListedEntry& entry : engine.read_listing(output)) {
    std::string type = type_of(entry);
    rows.push_back({.name = std::move(entry.name),
                    .size = size_cell(entry.size),
                    .packed = size_cell(entry.packed),
                    .type = std::move(type)});
  }
  return rows;
}

std::vector<MemberRow> engine_rows(const std::string& path) {
  const EngineRun run = run_engine([&](const ArchiveEngine& e) { return e.list_args(path); });
  return engine_listing_rows(*run.engine, run.out);
}

void test_with_engine(const std::string& path) {
  run_engine([&](const ArchiveEngine& e) { return e.test_args(path); });
}

void extract_with_engine(const std::string& path, const std::string& dest,
                         const std::vector<std::string>& names) {
  run_engine([&](const ArchiveEngine& e) { return e.extract_args(path, names, dest); });
}

}  // namespace ombrix
