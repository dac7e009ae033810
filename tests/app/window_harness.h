#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ombrix.h"

namespace ombrix::testing {

// One dialog or message box the window asked for: its kind ("open", "save", "folder",
// "message") and its options as given (-title, -message, -icon, ...).
struct DialogCall {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> options;
  std::string option(const std::string& name) const;
};

// The real main window in the test's process, with Tk's dialogs replaced by scripted ones:
// each file or folder dialog and each yes/no box takes the next queued answer ("" = Cancel);
// information and error boxes are recorded and dismissed at once.
class WindowHarness {
 public:
  explicit WindowHarness(std::vector<std::string> arguments = {});
  ~WindowHarness();

  Ombrix& window() { return *window_; }
  Tcl_Interp* interp() { return window_->interp(); }

  void queue_answer(const std::string& answer);
  // The next masked question is answered through its own widgets: `typed` goes into the entry,
  // then `how` ("ok", "cancel", "return", "escape", "close" or "close-main-window") ends it.
  void queue_masked_answer(const std::string& typed, const std::string& how);
  // The prompts of the masked questions answered so far, in order.
  std::vector<std::string> masked_prompts();
  std::vector<DialogCall> dialogs();
  std::vector<DialogCall> message_boxes();

  // Presses a button by its widget path.
  void invoke(const std::string& widget);
  // Runs the event loop until `done` holds; fails the test after `limit`.
  void pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Runs the event loop for a while, for things that must NOT happen.
  void pump_for(std::chrono::milliseconds span);
  // Waits until `count` message boxes have been shown.
  void wait_for_message_boxes(std::size_t count);
  // Waits until no job runs (a listing included) and every outcome has been shown.
  void wait_for_jobs();

  // The member table's rows, four texts each, in table order.
  std::vector<std::vector<std::string>> rows();
  void select_rows(const std::vector<std::size_t>& indexes);

 private:
  std::unique_ptr<Ombrix> window_;
};

}  // namespace ombrix::testing
