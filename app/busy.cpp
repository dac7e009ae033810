#include "app/ombrix.h"

namespace ombrix {

// The status line shows the label at once; the job runs in the background, and its outcome
// comes back here on the UI thread: the success action first, then the status line, then the box.
void Ombrix::busy(const std::string& label, Job job, std::function<void()> on_success) {
  set_status(label);
  jobs_->start(std::move(job),
               [this, on_success = std::move(on_success)](const JobOutcome& outcome) {
                 guarded([&] {
                   if (outcome.failure) {
                     set_status("Operation failed");
                     error_box(*outcome.failure);
                     return;
                   }
                   if (on_success) on_success();
                   const std::string text = outcome.result.empty() ? "Done" : outcome.result;
                   set_status(text);
                   info_box(text);
                 });
               });
}

}  // namespace ombrix
