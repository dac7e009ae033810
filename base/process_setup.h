#pragma once

namespace ombrix {

// What every Ombrix program sets for its whole process once at start, before any job runs. On
// POSIX systems:
// - the character type (LC_CTYPE) from the environment, "C.UTF-8" when that leaves the plain C
//   locale: names outside ASCII need a UTF-8 locale (libarchive crashes on them in the C locale);
// - the time zone pinned to the system's (TZ=":/etc/localtime" when TZ is unset): otherwise glibc
//   looks at /etc/localtime again on every local-time conversion, once per ZIP entry;
// - glibc's allocator keeping the memory that archive writing frees and allocates again for every
//   entry inside the heap, which cost a third of the time of writing a ZIP of many small files.
void set_up_process();

}  // namespace ombrix
