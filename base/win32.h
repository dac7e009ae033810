#pragma once

// Windows only: between the program's UTF-8 and the system's UTF-16, the system's error texts,
// file times and links.
#ifdef _WIN32

#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace ombrix {

std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view utf16);

// The target of the link (symbolic link or junction) open as `handle`, "/" between its
// components, without the "\??\" prefix of the system's own form. Throws Failure with the
// system's text.
std::string link_target_of(void* handle, const std::string& shown_as);

// Sets the last-written time of the open file or folder `handle`.
void set_handle_time(void* handle, std::int64_t seconds, long nanoseconds,
                     const std::string& shown_as);

// The system's own message for the Windows error `error` (a GetLastError() value) on `path`, e.g.
// "C:\Users\ann\a.txt: The system cannot find the file specified."
Failure windows_failure(unsigned long error, const std::string& path);

}  // namespace ombrix

#endif
