// The kind test and the member table's rows over any file.
#include <cstddef>
#include <cstdint>

#include "archive/formats.h"
#include "base/text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ombrix::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ombrix::fuzz::InputArchive archive(data, size);
  ombrix::fuzz::refused_only_by_failure([&] {
    // The table hands every text to Tk, and a row's name back to extraction: UTF-8 throughout.
    for (const ombrix::MemberRow& row : ombrix::list_archive(archive.path())) {
      for (const std::string* cell : {&row.name, &row.size, &row.packed, &row.type}) {
        if (!ombrix::text::is_valid_utf8(*cell))
          ombrix::fuzz::violation("a listed row holds text that is not UTF-8: " + *cell);
      }
    }
  });
  return 0;
}
