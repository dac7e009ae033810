#include <exception>
#include <thread>

#include "app/ombrix.h"

namespace ombrix {

// The job runs on a detached thread that captured everything it needs; its outcome comes back
// to the UI thread as a posted event, the only hand-over between the threads.
void Ombrix::busy(const std::string& label, Job job, std::function<void()> on_success) {
  set_status(label);
  std::thread([this, ui_thread = ui_thread_, job = std::move(job),
               on_success = std::move(on_success)]() {
    std::string result;
    std::optional<std::string> failure;
    try {
      result = job();
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "The operation failed for an unknown reason.";
    }
    tcl::post_to_thread(ui_thread, [this, result, failure, on_success] {
      guarded([&] {
        if (failure) {
          set_status("Operation failed");
          error_box(*failure);
          return;
        }
        if (on_success) on_success();
        const std::string text = result.empty() ? "Done" : result;
        set_status(text);
        info_box(text);
      });
    });
  }).detach();
}

}  // namespace ombrix
