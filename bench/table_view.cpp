// Times what the member table does with a large listing in the real window: sorting by a
// heading (twice: reversed), sorting by size, filtering by a typed text and clearing it, each
// until the table is drawn. Prints "WHAT SECONDS", the median of the runs, one line each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/ombrix.h"
#include "base/process_setup.h"

namespace {

double median_seconds(Tcl_Interp* interp, int runs, const std::function<void()>& step) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    step();
    ombrix::tcl::call(interp, {"update"});
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE RUNS\n", argv[0]);
    return 2;
  }
  ombrix::set_up_process();
  Tcl_FindExecutable(argv[0]);
  ombrix::Ombrix window({});
  Tcl_Interp* interp = window.interp();
  window.open_archive(argv[1]);
  while (window.job_rows().size() > 0) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  ombrix::tcl::call(interp, {"update"});
  const int runs = std::atoi(argv[2]);
  const std::string tree = window.tree();
  auto heading = [&](const char* column) {
    return [&interp, &tree, column] {
      ombrix::tcl::call(interp, {"uplevel", "#0",
                                 ombrix::tcl::call(interp, {tree, "heading", column, "-command"})});
    };
  };
  auto filter = [&](const char* text) {
    return [&interp, text] { ombrix::tcl::set_var(interp, "::ombrix::filter", text); };
  };
  std::printf("sort-by-name %.4f\n", median_seconds(interp, runs, heading("name")));
  std::printf("sort-by-size %.4f\n", median_seconds(interp, runs, heading("size")));
  std::printf("filter %.4f\n", median_seconds(interp, runs, [&] {
                filter("f7")();
                filter("")();
              }) / 2);
  std::printf("rows %zu\n", window.members().size());
  return 0;
}
