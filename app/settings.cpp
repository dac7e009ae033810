/*
 * Keeps remembered key=value pairs. The constructor parses the file once into a sorted map, get
 * reads from that map, and set changes it and then rewrites the whole file. settings_file chooses
 * where that file lives on each platform.
 */
#include "app/settings.h"

#include <filesystem>
#include <system_error>

#include "archive/safety/atomic_file.h"
#include "base/environment.h"
#include "base/failure.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "base/paths.h"
#include "base/text.h"

namespace ombrix {
namespace {

constexpr std::size_t largest_file = 64 * 1024;  // a settings file is a few lines

std::string content_of(const std::string& path) {
  std::string content;
  try {
    const FileDescriptor file = open_for_reading(path);
    // At most largest_file bytes are read; the string is then cut to the count that read_at
    // returns.
    content.resize(largest_file);
    content.resize(read_at(file.get(), content.data(), content.size(), 0, path));
  } catch (const Failure&) {
    return "";  // no settings yet, or none that can be read: nothing remembered
  }
  return content;
}

}  // namespace

Settings::Settings(std::optional<std::string> path) : path_(std::move(path)) {
  if (!path_) return;
  const std::string content = content_of(*path_);
  // A file that is not valid UTF-8 is ignored as a whole.
  if (!text::is_valid_utf8(content)) return;
  for (const std::string_view line : text::split_lines(content)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    // The line is split at the first '=', so "a=b=c" gives key "a" and value "b=c"; a later
    // duplicate key wins.
    values_[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
}

std::optional<std::string> Settings::get(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void Settings::set(const std::string& key, const std::string& value) {
  // A line break would split the value into a second line on the next read; an unchanged value
  // skips the write.
  if (value.find_first_of("\r\n") != std::string::npos || values_[key] == value) return;
  values_[key] = value;
  if (!path_) return;
  std::error_code error;
  // The folder must exist before the file can be written into it.
  std::filesystem::create_directories(filesystem_path(parent_folder(*path_)), error);
  if (error) throw Failure(parent_folder(*path_) + ": " + error.message());
  std::string content;
  // The map is sorted, so keys are written in key order.
  for (const auto& [name, text] : values_) content += name + "=" + text + "\n";
  AtomicFile file(*path_);
  file.write(content.data(), content.size());
  file.commit();
}

std::optional<std::string> settings_file() {
  if (this_platform == Platform::windows) {
    const std::optional<std::string> app_data = environment_value("APPDATA");
    if (!app_data) return std::nullopt;
    return join_path(join_path(*app_data, "Ombrix"), "settings");
  }
  std::optional<std::string> config = environment_value("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG base directory rules say.
  if (!config || config->empty() || config->front() != '/') {
    const std::optional<std::string> home = environment_value("HOME");
    if (!home || home->empty()) return std::nullopt;
    config = join_path(*home, ".config");
  }
  return join_path(join_path(*config, "ombrix"), "settings");
}

}  // namespace ombrix
