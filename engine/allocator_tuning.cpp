#include "engine/allocator_tuning.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ombrix {

void tune_allocator() {
#if defined(__GLIBC__)
  // Blocks up to 1 MiB come from the heap, not from mmap/munmap; the heap's top is given back
  // only once 16 MiB lie free there.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

}  // namespace ombrix
