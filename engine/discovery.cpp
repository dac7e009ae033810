/*
 * Lists, for the platform a DiscoveryPlaces describes, the paths where a 7-Zip or WinRAR
 * executable may lie, in order of preference: search-path hits first, then on Windows the program
 * folders, then for 7-Zip the resource folder. The first candidate that is a regular file wins,
 * and 7-Zip is looked for before WinRAR. Places are a parameter, so Windows candidates can be
 * built on any system; current_places fills them from the running one.
 */
#include "engine/discovery.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/environment.h"
#include "base/paths.h"
#include "engine/path_search.h"
#include "engine/resource_path.h"
#include "base/text.h"

namespace ombrix {
namespace {

// Joins with the platform's separator, so Windows candidates can be built and checked anywhere.
std::string join(Platform platform, const std::string& folder, const std::string& name) {
  const char separator = path_separator(platform);
  // "C:/x/" plus "7z.exe" gives "C:/x/7z.exe" with no doubled separator, and an empty folder gives
  // the name alone; a trailing '/' counts on any platform.
  if (folder.empty() || folder.back() == separator || folder.back() == '/') return folder + name;
  return folder + separator + name;
}

void add_search_hits(const DiscoveryPlaces& places, std::initializer_list<const char*> names,
                     std::vector<std::string>& candidates) {
  for (const char* name : names) {
    // A name with no hit adds nothing; hits keep the order of `names`, so "7z" is preferred to
    // "7za" and "7zz".
    if (std::optional<std::string> hit = places.search_path(name)) candidates.push_back(*hit);
  }
}

// The program folders in the order they are tried, each defaulted when its variable is unset.
std::vector<std::string> program_folders(const DiscoveryPlaces& places) {
  return {places.program_files.value_or("C:\\Program Files"),
          places.program_files_x86.value_or("C:\\Program Files (x86)")};
}

}  // namespace

DiscoveryPlaces current_places() {
  return DiscoveryPlaces{.platform = this_platform,
                         .search_path = find_on_search_path,
                         .program_files = environment_value("ProgramFiles"),
                         .program_files_x86 = environment_value("ProgramFiles(x86)"),
                         .resource_dir = resource_dir()};
}

std::vector<std::string> seven_zip_candidates(const DiscoveryPlaces& places) {
  std::vector<std::string> candidates;
  if (places.platform == Platform::windows) {
    add_search_hits(places, {"7z.exe", "7za.exe"}, candidates);
    for (const std::string& folder : program_folders(places))
      candidates.push_back(join(places.platform, folder, "7-Zip\\7z.exe"));
    // The resource folder comes last, so an engine on the search path or in a program folder is
    // preferred.
    candidates.push_back(join(places.platform, places.resource_dir, "7z.exe"));
    candidates.push_back(join(places.platform, places.resource_dir, "7za.exe"));
  } else {
    // 7zz is the name current 7-Zip builds install under.
    add_search_hits(places, {"7z", "7za", "7zz"}, candidates);
    candidates.push_back(join(places.platform, places.resource_dir, "7z"));
    candidates.push_back(join(places.platform, places.resource_dir, "7za"));
  }
  return candidates;
}

std::vector<std::string> winrar_candidates(const DiscoveryPlaces& places) {
  std::vector<std::string> candidates;
  if (places.platform == Platform::windows) {
    add_search_hits(places, {"WinRAR.exe", "rar.exe", "unrar.exe"}, candidates);
    for (const std::string& folder : program_folders(places))
      candidates.push_back(join(places.platform, folder, "WinRAR\\WinRAR.exe"));
  } else {
    // Outside Windows, WinRAR is looked for only on the search path, with no fixed folders.
    add_search_hits(places, {"rar", "unrar"}, candidates);
  }
  return candidates;
}

std::optional<std::string> first_existing_file(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    std::error_code unreachable;  // a candidate that cannot be examined is no engine
    // is_regular_file follows symbolic links, so a link to the executable qualifies, while a
    // folder does not.
    if (std::filesystem::is_regular_file(filesystem_path(candidate), unreachable)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> find_7zip() {
  return first_existing_file(seven_zip_candidates(current_places()));
}

std::optional<std::string> find_winrar() {
  return first_existing_file(winrar_candidates(current_places()));
}

std::optional<std::string> external_engine() {
  // WinRAR is searched for only when no 7-Zip candidate exists.
  if (std::optional<std::string> seven_zip = find_7zip()) return seven_zip;
  return find_winrar();
}

bool is_seven_zip(const std::string& engine_path) {
  const std::string file_name = base_name(engine_path);
  // Only the file name counts: "7za.exe", "7zz" and "7Z.EXE" qualify, while "/opt/7-Zip/rar" does
  // not.
  return text::ascii_lower(file_name).starts_with("7z");
}

}  // namespace ombrix
