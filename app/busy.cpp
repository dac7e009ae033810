#include "app/ombrix.h"

namespace ombrix {

// The status line shows the label at once and a row shows the job's progress and its Cancel
// button; the job runs in the background, and its outcome comes back here on the UI thread.
void Ombrix::start_job(const std::string& label, Job job,
                       std::function<void(const JobOutcome&)> then) {
  set_status(label);
  auto control = std::make_shared<JobControl>();
  const int row = job_rows_->add(label, control);
  jobs_->start(control, std::move(job),
               [this, row, then = std::move(then)](const JobOutcome& outcome) {
                 job_rows_->remove(row);
                 guarded([&] { then(outcome); });
               });
}

// The success action first, then the status line, then the box. A cancelled job says so in the
// status line alone.
void Ombrix::show_outcome(const JobOutcome& outcome, const JobEnd& end) {
  if (outcome.kind == Failure::Kind::cancelled) {
    set_status("Cancelled");
    return;
  }
  if (outcome.failure) {
    set_status("Operation failed");
    error_box(*outcome.failure);
    return;
  }
  if (end.on_success) end.on_success(outcome.result);
  if (end.quiet) return;
  const std::string text = outcome.result.empty() ? "Done" : outcome.result;
  set_status(text);
  info_box(text);
}

void Ombrix::busy(const std::string& label, Job job, JobEnd end) {
  start_job(label, std::move(job),
            [this, end = std::move(end)](const JobOutcome& outcome) { show_outcome(outcome, end); });
}

void Ombrix::busy_with_password(const std::string& label, const std::string& archive,
                                PasswordJob job, JobEnd end, Password password) {
  start_job(
      label, [job, password](JobControl& control) { return job(password, control); },
      [this, label, archive, job, end, password](const JobOutcome& outcome) {
        const bool needed = outcome.kind == Failure::Kind::password_needed;
        const bool wrong = outcome.kind == Failure::Kind::wrong_password;
        if (!needed && !wrong) {
          if (!outcome.failure && archive_ == archive) archive_password_ = password;
          show_outcome(outcome, end);
          return;
        }
        const std::optional<std::string> typed =
            masked_question(wrong ? "Wrong password.\nArchive password:" : "Archive password:");
        if (!typed || typed->empty()) {
          set_status("Cancelled");
          return;
        }
        busy_with_password(label, archive, job, end, typed);
      });
}

}  // namespace ombrix
