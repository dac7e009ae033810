#pragma once

namespace ombrix {

// Rules that differ between Windows and the POSIX systems are pure functions that take the
// platform as a parameter, so both forms are tested wherever the tests run.
enum class Platform { posix, windows };

#ifdef _WIN32
inline constexpr Platform this_platform = Platform::windows;
#else
inline constexpr Platform this_platform = Platform::posix;
#endif

// The separator the platform writes between path components.
constexpr char path_separator(Platform platform) {
  return platform == Platform::windows ? '\\' : '/';
}

}  // namespace ombrix
