#pragma once

namespace ombrix {

// Keeps the memory that archive writing frees and allocates again for every entry (the
// compressor's state, libzip's buffers) inside the heap instead of handing it back to the system
// and faulting it in anew each time, which cost a third of the time of writing a ZIP of many
// small files. Call once at start, before any job runs.
void tune_allocator();

}  // namespace ombrix
