#include "app/job_runner.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/tcl.h"

namespace ombrix {

// What the runner and its jobs' threads share; it lives as long as the last of them.
struct JobRunner::Shared {
  std::mutex lock;
  std::condition_variable all_done;
  int running = 0;
  bool runner_gone = false;  // read and written on the UI thread only
};

// Runs each job on a detached thread and counts the running threads in a Shared block that the
// runner and every thread hold. A thread turns any exception into a JobOutcome, posts the report
// to the UI thread, then lowers the count and wakes the destructor, which waits for zero.
JobRunner::JobRunner(Tcl_ThreadId ui_thread)
    : ui_thread_(ui_thread), shared_(std::make_shared<Shared>()) {}

JobRunner::~JobRunner() {
  // Set first, so reports still queued for the event loop are dropped.
  shared_->runner_gone = true;
  std::unique_lock hold(shared_->lock);
  shared_->all_done.wait(hold, [this] { return shared_->running == 0; });
}

void JobRunner::start(std::shared_ptr<JobControl> control, Job job, Report report) {
  {
    std::lock_guard hold(shared_->lock);
    // Raised before the thread exists, so the destructor can never see zero while a job is
    // starting.
    ++shared_->running;
  }
  std::thread([shared = shared_, ui_thread = ui_thread_, control = std::move(control),
               job = std::move(job), report = std::move(report)]() {
    JobOutcome outcome;
    try {
      outcome.result = job(*control);
    } catch (const Failure& failure) {
      outcome.failure = failure.what();
      outcome.kind = failure.kind();
    } catch (const std::exception& e) {
      outcome.failure = e.what();
    } catch (...) {
      outcome.failure = "The operation failed for an unknown reason.";
    }
    // Posted before the count drops, so each report is queued before the destructor can return.
    tcl::post_to_thread(ui_thread, [shared, report, outcome] {
      if (!shared->runner_gone) report(outcome);
    });
    std::lock_guard hold(shared->lock);
    --shared->running;
    shared->all_done.notify_all();
  }).detach();
}

}  // namespace ombrix
