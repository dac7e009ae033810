#include <windows.h>

#include "base/process_setup.h"

namespace ombrix {

// Windows needs no locale for UTF-8 (the manifest makes UTF-8 the process's code page, and the
// core hands libarchive its names through the _utf8 calls), and its time zone and allocator need
// no help. A drive without a medium is reported as an error rather than with a system dialog
// that would hold up a job.
void set_up_process() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

}  // namespace ombrix
