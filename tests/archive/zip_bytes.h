#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ZIP archives written byte by byte, for shapes no ZIP writer makes on request: code-page-437
// names, Unicode Path fields, NULs and backslashes in names, damaged local headers, Deflate data
// that differs from what the headers declare.
namespace ombrix::testing {

struct RawZipEntry {
  std::string name{};       // the stored name bytes, unconverted
  std::string data{};       // stored uncompressed
  std::string deflated{};   // when given, stored instead as Deflate data; `data` is then what the
                            // headers declare (its CRC-32 and size)
  std::uint16_t flags = 0;  // general-purpose bit flag
  std::string extra{};      // extra fields, in the local header and the central directory
  std::string local_signature = "PK\3\4";
  std::string local_name{};  // the local header's name; empty: the same as `name`
};

// The bytes of a ZIP archive holding `entries` in order.
std::string raw_zip(const std::vector<RawZipEntry>& entries);

// An Info-ZIP Unicode Path extra field (0x7075) naming `utf8_name`, carrying the CRC-32 of
// `crc_of_name`: the entry's stored name makes a valid field, any other text a stale one.
std::string unicode_path_field(const std::string& crc_of_name, const std::string& utf8_name);

}  // namespace ombrix::testing
