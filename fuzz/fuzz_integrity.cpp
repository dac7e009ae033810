// The integrity test over any file.
#include <cstddef>
#include <cstdint>

#include "archive/formats.h"
#include "archive/jobs.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ombrix::fuzz::set_up();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ombrix::fuzz::InputArchive archive(data, size);
  ombrix::fuzz::refused_only_by_failure([&] {
    ombrix::jobs::test_archive(archive.path());
    // The test read every header the listing reads, so a sound archive must list.
    try {
      ombrix::list_archive(archive.path());
    } catch (const ombrix::Failure& failure) {
      ombrix::fuzz::violation(std::string("passed the test but cannot be listed: ") +
                              failure.what());
    }
  });
  return 0;
}
