#pragma once

#include <string>
#include <vector>

namespace ombrix::testing {

struct ZipEntry {
  std::string name;     // a name ending in "/" makes a folder entry
  std::string content;
  bool stored = false;  // store uncompressed instead of Deflate
};

// Writes a ZIP holding `entries` in order, with libzip.
void write_zip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace ombrix::testing
