#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/platform.h"

// Paths as text, in the form of the platform they are used on: "/" on POSIX systems; on Windows
// "\" or "/" between components, a drive ("C:") or a share ("\\server\share") at the root.
// Every function takes the platform, so both forms are tested wherever the tests run.
namespace ombrix {

// The absolute form of a path: made absolute against the current folder and normalised by
// text ("." and ".." resolved, repeated separators collapsed, on Windows "/" made "\", a trailing
// separator dropped except at the root). Links are not resolved.
std::string absolute_form(const std::string& path);

// `name` below `folder`, joined with one separator; an empty `name` gives `folder` itself.
std::string join_path(const std::string& folder, const std::string& name,
                      Platform platform = this_platform);

// The folder part of `path`: "." for a bare name, the root for a name right below it ("/",
// "C:\", "\\server\share").
std::string parent_folder(const std::string& path, Platform platform = this_platform);

// The last component of `path`, trailing separators ignored ("" for the root).
std::string base_name(const std::string& path, Platform platform = this_platform);

// The length of the root at the start of `path`: "/" (1); "C:", "C:\", "\\server\share\" and
// the like on Windows; 0 for a relative path.
std::size_t root_length(const std::string& path, Platform platform = this_platform);

// Whether Windows takes the path component `name` for a device wherever it stands: CON, PRN,
// AUX, NUL, COM1-9, LPT1-9 (and CONIN$, CONOUT$), in any case, with any extension ("nul.txt").
bool is_windows_device_name(std::string_view name);

// Whether `c` separates components.
constexpr bool is_separator(char c, Platform platform = this_platform) {
  return c == '/' || (platform == Platform::windows && c == '\\');
}

// The UTF-8 path as the standard library takes it: libstdc++ widens a plain string byte by byte
// on Windows, so names outside ASCII would break there.
std::filesystem::path filesystem_path(const std::string& utf8);
std::string utf8_path(const std::filesystem::path& path);

}  // namespace ombrix
