#pragma once

#include <tcl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/job_control.h"

namespace ombrix {

// How a job ended: its result text, or the text and kind of its failure.
struct JobOutcome {
  std::string result;
  std::optional<std::string> failure;
  Failure::Kind kind = Failure::Kind::plain;
};

// Runs each job on a thread of its own and hands its outcome back to the UI thread, where
// `report` runs from the event loop: the only hand-over between the threads.
//
// Lifetime: the runner outlives every job it started. Its destructor waits for the jobs still
// running, and a report that reaches the event loop after the runner has gone is dropped, so no
// job ever meets a window that is gone. (The program never destroys its window: closing it ends
// the process at once and abandons the jobs. Tests that build a window destroy it.)
class JobRunner {
 public:
  using Job = std::function<std::string(JobControl&)>;
  using Report = std::function<void(const JobOutcome&)>;

  // `ui_thread` is the thread whose event loop runs the reports.
  explicit JobRunner(Tcl_ThreadId ui_thread);
  ~JobRunner();
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // Starts `job` on a new thread and returns at once; `report` gets its outcome later. The job
  // reports to `control`, which the window watches and may cancel.
  void start(std::shared_ptr<JobControl> control, Job job, Report report);

 private:
  struct Shared;
  Tcl_ThreadId ui_thread_;
  std::shared_ptr<Shared> shared_;  // held by every job's thread too
};

}  // namespace ombrix
