// ombrix-cli: the window's jobs without a window, for scripts, tests and benchmarks.
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "base/process_setup.h"

int main(int argc, char** argv) {
  ombrix::set_up_process();
  return ombrix::cli::run(std::vector<std::string>(argv + 1, argv + argc));
}
