// Times opening an archive in the real window: the listing, the table filled and drawn, and
// the status line set. Prints the seconds of each run, one per line.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/ombrix.h"
#include "base/process_setup.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE RUNS\n", argv[0]);
    return 2;
  }
  ombrix::set_up_process();
  Tcl_FindExecutable(argv[0]);
  ombrix::Ombrix window({});
  ombrix::tcl::call(window.interp(), {"update"});
  for (int run = 0; run < std::atoi(argv[2]); ++run) {
    auto start = std::chrono::steady_clock::now();
    window.open_archive(argv[1]);
    // The listing runs as a job: done when its row is gone and the table is drawn.
    while (window.job_rows().size() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
    ombrix::tcl::call(window.interp(), {"update"});
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f %s\n", took.count(), window.status().c_str());
  }
  return 0;
}
