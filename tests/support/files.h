#pragma once

#include <string>

namespace ombrix::testing {

// Writes `bytes` to `path`, creating missing parent folders.
void write_file(const std::string& path, const std::string& bytes);

// The whole content of `path`; throws when it cannot be read.
std::string read_file(const std::string& path);

// `path` with the platform's own separators ("\\" on Windows), as the core writes paths.
std::string native(const std::string& path);

}  // namespace ombrix::testing
