#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"

namespace ombrix {

// Where engine discovery looks. The real places come from `current_places()`; tests build their own.
struct DiscoveryPlaces {
  Platform platform = this_platform;
  std::function<std::optional<std::string>(const std::string&)> search_path;  // program search
  std::optional<std::string> program_files;      // environment value, unset = absent
  std::optional<std::string> program_files_x86;  // environment value, unset = absent
  std::string resource_dir;
};

DiscoveryPlaces current_places();

// The candidates in the order they are tried (search-path misses already left out).
std::vector<std::string> seven_zip_candidates(const DiscoveryPlaces& places);
std::vector<std::string> winrar_candidates(const DiscoveryPlaces& places);

// The first candidate that names an existing regular file.
std::optional<std::string> first_existing_file(const std::vector<std::string>& candidates);

// 7-Zip's and WinRAR's executables, looked up afresh at every call.
std::optional<std::string> find_7zip();
std::optional<std::string> find_winrar();

// The preferred engine: 7-Zip, else WinRAR (looked for only when 7-Zip is missing), else nothing.
std::optional<std::string> external_engine();

// A 7-Zip run is one whose executable's file name, lower-cased, begins with "7z".
bool is_seven_zip(const std::string& engine_path);

}  // namespace ombrix
