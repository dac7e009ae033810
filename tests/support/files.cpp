/*
 * File helpers for tests that take UTF-8 path strings, turned into std::filesystem paths through
 * filesystem_path; reading and writing are binary, so bytes pass unchanged.
 */
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/paths.h"

namespace ombrix::testing {

void write_file(const std::string& path, const std::string& bytes) {
  auto parent = filesystem_path(path).parent_path();
  // A bare file name has no parent folder to create.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  std::ofstream out(filesystem_path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed, so this single check covers both opening and writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(filesystem_path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string native(const std::string& path) {
  return utf8_path(filesystem_path(path).make_preferred());
}

}  // namespace ombrix::testing
