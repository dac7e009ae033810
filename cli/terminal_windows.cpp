/*
 * Registers a console control handler that cancels the job stored in an atomic pointer on Ctrl-C
 * or Ctrl-Break, exiting with 130 on a repeat or when no job is stored; the destructor unregisters
 * it and clears the pointer.
 */
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "cli/terminal.h"

namespace ombrix::cli {
namespace {

std::atomic<JobControl*> interrupted_job{nullptr};

// Runs on a thread of its own that the console starts.
BOOL WINAPI on_interrupt(DWORD event) {
  // Returning FALSE leaves close, logoff and shutdown events to the next handler in the chain.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  JobControl* control = interrupted_job.load();
  if (control == nullptr || control->cancelled()) std::_Exit(130);
  control->cancel();
  return TRUE;
}

}  // namespace

bool standard_error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

CancelOnInterrupt::CancelOnInterrupt(JobControl& control) {
  interrupted_job.store(&control);
  SetConsoleCtrlHandler(on_interrupt, TRUE);
}

CancelOnInterrupt::~CancelOnInterrupt() {
  SetConsoleCtrlHandler(on_interrupt, FALSE);
  interrupted_job.store(nullptr);
}

}  // namespace ombrix::cli
