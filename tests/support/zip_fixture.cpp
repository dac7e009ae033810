/*
 * Builds a test ZIP on disk from in-memory entries, overwriting any existing file; any failure
 * discards the unfinished archive and throws std::runtime_error.
 */
#include "tests/support/zip_fixture.h"

#include <zip.h>

#include <stdexcept>

namespace ombrix::testing {

void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path);
  for (const ZipEntry& entry : entries) {
    zip_int64_t index;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // Flag 0 means libzip borrows entry.content without freeing it; the bytes are read at
      // zip_close, which still runs while entries is alive.
      zip_source_t* source =
          zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index >= 0 && entry.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    }
    if (index < 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot add " + entry.name);
    }
  }
  if (zip_close(archive) != 0) {
    // A failed close leaves the handle open, so it must still be discarded.
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace ombrix::testing
