#pragma once

#include <map>
#include <optional>
#include <string>

namespace ombrix {

// What the window remembers between runs, in a small file of "key=value" lines: the last folder
// of each kind of dialog. A line that is no such line, or a file that cannot be read, is passed
// over: damaged settings only mean nothing is remembered.
class Settings {
 public:
  // Reads the file at `path` now; no path: nothing is read or written.
  explicit Settings(std::optional<std::string> path);

  std::optional<std::string> get(const std::string& key) const;
  // Sets `key` and writes the whole file through a temporary file renamed into place. Throws
  // Failure with the system's text when it cannot be written. A value holding a line break is
  // not kept.
  void set(const std::string& key, const std::string& value);

 private:
  std::optional<std::string> path_;
  std::map<std::string, std::string> values_;
};

// Where the settings live: $XDG_CONFIG_HOME/ombrix/settings, else ~/.config/ombrix/settings;
// on Windows %APPDATA%\Ombrix\settings. Nothing when none of them is known.
std::optional<std::string> settings_file();

}  // namespace ombrix
