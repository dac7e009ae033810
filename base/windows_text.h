#pragma once

// Windows only: the program's text is UTF-8, the system's is UTF-16.
#ifdef _WIN32

#include <string>
#include <string_view>

#include "base/failure.h"

namespace ombrix {

std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view utf16);

// The system's own message for the Windows error `error` (a GetLastError() value) on `path`, e.g.
// "C:\Users\ann\a.txt: The system cannot find the file specified."
Failure windows_failure(unsigned long error, const std::string& path);

}  // namespace ombrix

#endif
