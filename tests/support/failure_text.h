#pragma once

#include <functional>
#include <string>

namespace ombrix::testing {

// The text of the Failure that `run` throws, or "" when it succeeds.
std::string failure_text(const std::function<void()>& run);

// Windows errors the tests expect, by their numbers (the tests build on every system).
namespace windows_error {
inline constexpr unsigned long file_not_found = 2;
inline constexpr unsigned long access_denied = 5;
inline constexpr unsigned long invalid_parameter = 87;
inline constexpr unsigned long invalid_name = 123;
inline constexpr unsigned long bad_exe_format = 193;
}  // namespace windows_error

// The system's own text for a failed call, as Failure texts give it after the path: strerror's
// for `posix_error` on POSIX systems, the system's message for `windows_error` on Windows, where
// `file_name` fills its "%1".
std::string system_text(int posix_error, unsigned long windows_error,
                        const std::string& file_name = "");

}  // namespace ombrix::testing
