#include "base/process_setup.h"

#include <clocale>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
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
#endif
}

}  // namespace

void set_up_process() {
  use_environment_locale();
  pin_time_zone();
  tune_allocator();
}

}  // namespace ombrix
