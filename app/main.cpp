#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/ombrix.h"
#include "archive/safety/atomic_file.h"
#include "base/process_setup.h"

int main(int argc, char** argv) {
  ombrix::set_up_process();
  Tcl_FindExecutable(argv[0]);
  try {
    // Never destroyed: when the window closes the process ends at once, and job threads that
    // are still running must not meet a half-destroyed window.
    auto* window = new ombrix::Ombrix(std::vector<std::string>(argv + 1, argv + argc));
    window->run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", ombrix::APP_NAME, e.what());
    return 1;
  }
  // Jobs still running are abandoned; their unfinished temporary files go with them.
  ombrix::remove_unfinished_files();
  std::fflush(nullptr);
  std::_Exit(0);
}
