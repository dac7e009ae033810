/*
 * Stores the job in an atomic pointer and installs a SIGINT handler that cancels it once, exiting
 * with 130 on a repeat or when no job is stored; the destructor restores the default action and
 * clears the pointer.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "cli/terminal.h"

namespace ombrix::cli {
namespace {

std::atomic<JobControl*> interrupted_job{nullptr};

// Only async-signal-safe work here: an atomic store, or _exit.
void on_interrupt(int) {
  JobControl* control = interrupted_job.load();
  if (control == nullptr || control->cancelled()) _exit(130);
  control->cancel();
}

}  // namespace

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

CancelOnInterrupt::CancelOnInterrupt(JobControl& control) {
  interrupted_job.store(&control);
  // sa_flags stays zero, so without SA_RESTART a blocked system call that Ctrl-C interrupts fails
  // with EINTR.
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

CancelOnInterrupt::~CancelOnInterrupt() {
  signal(SIGINT, SIG_DFL);
  interrupted_job.store(nullptr);
}

}  // namespace ombrix::cli
