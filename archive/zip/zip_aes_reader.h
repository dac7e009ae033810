#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/libarchive_reader.h"

namespace ombrix {

// Whether libzip names the entry's encryption WinZip AES.
bool is_aes_encrypted(zip_uint16_t encryption_method);

// The data of WinZip-AES encrypted ZIP entries, read through libarchive. libzip 1.7.3 expects a
// CRC-32 in AE-2 entries of 20 bytes or more, but 7-Zip writes AE-2 (no CRC, the HMAC checks the
// data) for every size, so libzip fails them all with a false "CRC error".
class ZipAesReader {
 public:
  // Reads the central directory of the ZIP at `path` (libarchive walks the entries in the
  // order of their local headers, so that order is what maps an entry to libarchive's).
  ZipAesReader(std::string path, std::optional<std::string> password);

  // Hands the data of the entry at `index` (central-directory order) to `sink` in pieces. Throws
  // Failure with libarchive's text (a wrong password, damaged data) or, when libarchive's entry
  // is not the one expected (its size differs from `size`), the reader's text for that.
  void read(zip_uint64_t index, std::uint64_t size,
            const std::function<void(std::string_view)>& sink);

 private:
  std::string path_;
  std::optional<std::string> password_;
  std::vector<std::size_t> rank_;  // by entry index: the place of its local header
  std::optional<LibarchiveReader> reader_;
  std::size_t headers_read_ = 0;
};

}  // namespace ombrix
