#include "base/process_setup.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ombrix {
namespace {

void use_environment_locale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void pin_time_zone() { setenv("TZ", ":/etc/localtime", 0); }

void tune_allocator() {
#if defined(__GLIBC__)
  // Blocks up to 1 MiB come from the heap, not from mmap/munmap; the heap's top is given back
  // only once 16 MiB lie free there.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  // Listing a large archive makes tens of MiB of small allocations, whose first touch of each
  // 4 KiB page can cost more than the work itself (two thirds of a 100,000-entry listing on a
  // virtual machine). The main heap grows in steps of 64 MiB that the kernel is asked to back
  // with huge pages; only what is touched counts as used.
  constexpr std::size_t step = 64 << 20;
  constexpr std::uintptr_t huge_page = 2 << 20;
  mallopt(M_TOP_PAD, step);
  void* grown = std::malloc(huge_page / 4);  // makes the heap grow by the step now
  const auto start = (reinterpret_cast<std::uintptr_t>(grown) + huge_page - 1) & ~(huge_page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(huge_page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(grown);
#endif
}

}  // namespace

void set_up_process() {
  use_environment_locale();
  pin_time_zone();
  tune_allocator();
}

}  // namespace ombrix
