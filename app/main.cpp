#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/ombrix.h"
#include "archive/safety/atomic_file.h"
#include "base/process_setup.h"

namespace {

// Printed for --help; the man page is made from it, so it reads as the synopsis.
constexpr const char* help_text =
    "Usage: ombrix [ARCHIVE]\n"
    "  or:  ombrix --extract ARCHIVE\n"
    "  or:  ombrix --zip-folder FOLDER\n"
    "  or:  ombrix --open-here FOLDER\n"
    "\n"
    "Opens the Ombrix window: lists, extracts, creates and tests archives.\n"
    "\n"
    "Options:\n"
    "  ARCHIVE               open ARCHIVE\n"
    "  --extract ARCHIVE     open ARCHIVE, ask for a folder and extract everything into it\n"
    "  --zip-folder FOLDER   compress FOLDER into FOLDER.zip beside it\n"
    "  --open-here FOLDER    show FOLDER as the working folder in the status line\n"
    "  --help                print this help and exit\n"
    "  --version             print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before any window exists, so that they work without a display (the man page is
  // made from them at build time). Anything else goes to the window's own command-line rows.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help_text, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("ombrix " OMBRIX_VERSION);
    return 0;
  }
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
