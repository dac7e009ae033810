// Writes a ZIP of N small entries spread over folders, as a listing benchmark's input.
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.zip COUNT\n", argv[0]);
    return 2;
  }
  // A COUNT that is not a number gives 0, which produces a ZIP with no entries.
  const long count = std::atol(argv[2]);
  int error = 0;
  zip_t* archive = zip_open(argv[1], ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return 1;
  std::vector<std::string> contents;
  // Reserving the full count up front means push_back never reallocates. This matters because
  // zip_source_buffer keeps pointers into these strings, and libzip reads them only when zip_close
  // runs.
  contents.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    contents.push_back("entry " + std::to_string(i) + " of a listing benchmark\n");
    // Each folder holds 1000 entries: i = 2500 becomes "folder2/file2500.txt".
    std::string name = "folder" + std::to_string(i / 1000) + "/file" + std::to_string(i) + ".txt";
    zip_source_t* source = zip_source_buffer(archive, contents.back().data(),
                                             contents.back().size(), 0);
    if (zip_file_add(archive, name.c_str(), source, 0) < 0) return 1;
  }
  return zip_close(archive) == 0 ? 0 : 1;
}
