/*
 * Builds a ZIP archive as one byte string. Each entry adds a local header, with its name, extra
 * and stored bytes, to one buffer and a matching central directory record to a second buffer. An
 * end record then counts the entries and points at the directory. The offset recorded for each
 * entry is the local buffer's size before that entry is added, so the offsets hold only because
 * the local records come first, starting at byte 0. Both raw_zip and unicode_path_field write
 * their numbers through the little-endian put helper and take checksums from zlib's crc32.
 */
#include "tests/archive/zip_bytes.h"

#include <zlib.h>

namespace ombrix::testing {
namespace {

// Appends the low `width` bytes of value, least significant first; higher bytes are dropped, so
// 0x12345 with width 2 gives 0x45 then 0x23.
void put(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Starts from zlib's initial value 0, so the result is the plain CRC-32 of the bytes alone.
std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

std::string raw_zip(const std::vector<RawZipEntry>& entries) {
  std::string local_part;
  std::string central;
  for (const RawZipEntry& entry : entries) {
    // The override reaches the local header only; the central record below always uses `name`,
    // which lets a test make the two disagree.
    const std::string& local_name = entry.local_name.empty() ? entry.name : entry.local_name;
    const std::uint32_t crc = crc_of(entry.data);
    // With the default four-byte signature a local header's fixed part is 30 bytes, so after a
    // first entry "a.txt" holding "alpha" the second entry's offset is 30 + 5 + 5 = 40.
    const std::uint64_t offset = local_part.size();
    const bool deflated = !entry.deflated.empty();
    // Method, compressed size and payload follow `deflated` when it is non-empty, but the CRC and
    // uncompressed size above still come from `data`.
    const std::string& stored = deflated ? entry.deflated : entry.data;
    const int method = deflated ? 8 : 0;

    // Written verbatim, so a test can damage or shorten it.
    local_part += entry.local_signature;
    put(local_part, 20, 2);  // version needed
    put(local_part, entry.flags, 2);
    put(local_part, method, 2);  // stored or Deflate
    put(local_part, 0, 2);     // time
    put(local_part, 0x21, 2);  // date: 1980-01-01
    put(local_part, crc, 4);
    put(local_part, stored.size(), 4);
    put(local_part, entry.data.size(), 4);
    put(local_part, local_name.size(), 2);
    put(local_part, entry.extra.size(), 2);
    local_part += local_name + entry.extra + stored;

    // Each field repeats the local header's value except the name, which is always `name`, and the
    // offset to the entry's local header.
    central += "PK\1\2";
    put(central, 20, 2);  // version made by
    put(central, 20, 2);  // version needed
    put(central, entry.flags, 2);
    put(central, method, 2);
    put(central, 0, 2);
    put(central, 0x21, 2);
    put(central, crc, 4);
    put(central, stored.size(), 4);
    put(central, entry.data.size(), 4);
    put(central, entry.name.size(), 2);
    put(central, entry.extra.size(), 2);
    put(central, 0, 2);  // comment
    put(central, 0, 2);  // disk
    put(central, 0, 2);  // internal attributes
    put(central, 0, 4);  // external attributes
    put(central, offset, 4);
    central += entry.name + entry.extra;
  }
  // Both disk numbers are zero and the entry count is written twice; the directory offset is
  // local_part's size because the directory follows the local records directly. The final zero is
  // the comment length, in the last two bytes, which a test can overwrite.
  std::string end = "PK\5\6";
  put(end, 0, 2);
  put(end, 0, 2);
  put(end, entries.size(), 2);
  put(end, entries.size(), 2);
  put(end, central.size(), 4);
  put(end, local_part.size(), 4);
  put(end, 0, 2);
  return local_part + central + end;
}

// The data length counts the one version byte, the four CRC bytes and the name: a 9-byte UTF-8
// name gives 14.
std::string unicode_path_field(const std::string& crc_of_name, const std::string& utf8_name) {
  std::string field;
  put(field, 0x7075, 2);
  put(field, 1 + 4 + utf8_name.size(), 2);
  field += '\1';
  put(field, crc_of(crc_of_name), 4);
  return field + utf8_name;
}

}  // namespace ombrix::testing
