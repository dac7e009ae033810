/*
 * Keeps one Tk row per running job in a map keyed by increasing ids, and packs the container only
 * while the map has rows. refresh reads each job's JobControl on the UI thread, redraws its row
 * and asks Tcl's after to call it again in 100 ms; refresh_scheduled_ keeps at most one timer
 * pending, and the chain stops once no rows remain. Each row has its own Tcl cancel command,
 * deleted with the row.
 */
#include "app/job_rows.h"

#include "app/tcl.h"
#include "archive/progress_text.h"

namespace ombrix {
namespace {

constexpr int refresh_milliseconds = 100;
// The bar's range, so the value moves in thousandths of the total.
constexpr int bar_maximum = 1000;

}  // namespace

JobRows::JobRows(Tcl_Interp* interp, std::string container, std::string before)
    : interp_(interp), container_(std::move(container)), before_(std::move(before)) {
  tcl::call(interp_, {"ttk::frame", container_, "-padding", tcl::list({18, 0, 18, 4})});
  tcl::create_command(interp_, "::ombrix::refresh_jobs", [this] {
    // Cleared before refresh, so refresh can schedule the next call.
    refresh_scheduled_ = false;
    refresh();
  });
}

int JobRows::add(const std::string& label, std::shared_ptr<JobControl> control) {
  // Ids are never reused, so removing an old id again finds nothing.
  const int id = next_id_++;
  const std::string row = widget(id);
  const std::string cancel_command = "::ombrix::cancel_job" + std::to_string(id);
  tcl::call(interp_, {"ttk::frame", row});
  tcl::call(interp_, {"ttk::label", row + ".text", "-text", label, "-anchor", "w"});
  tcl::call(interp_, {"ttk::progressbar", row + ".bar", "-orient", "horizontal", "-length", 220,
                      "-maximum", bar_maximum});
  // The command holds its own copy of the control pointer, keeping the control alive while the
  // button exists.
  tcl::create_command(interp_, cancel_command, [control] { control->cancel(); });
  tcl::call(interp_, {"ttk::button", row + ".cancel", "-text", "Cancel", "-command",
                      cancel_command});
  tcl::call(interp_, {"pack", row + ".cancel", "-side", "right"});
  tcl::call(interp_, {"pack", row + ".bar", "-side", "right", "-padx", tcl::list({8, 8})});
  tcl::call(interp_, {"pack", row + ".text", "-side", "left", "-fill", "x", "-expand", 1});
  tcl::call(interp_, {"pack", row, "-fill", "x", "-pady", 2});
  // Checked before the new row is stored: the container is packed only for the first row.
  if (rows_.empty())
    tcl::call(interp_, {"pack", container_, "-side", "bottom", "-fill", "x", "-before", before_});
  rows_.emplace(id, Row{.label = label, .control = std::move(control)});
  // Draws the new row at once and starts the timer chain if none is pending.
  refresh();
  return id;
}

void JobRows::remove(int id) {
  // An unknown or already removed id does nothing; try_call tolerates widgets that are already
  // gone.
  if (rows_.erase(id) == 0) return;
  tcl::try_call(interp_, {"destroy", widget(id)});
  tcl::try_call(interp_, {"rename", "::ombrix::cancel_job" + std::to_string(id), ""});
  if (rows_.empty()) tcl::try_call(interp_, {"pack", "forget", container_});
}

void JobRows::refresh() {
  for (auto& [id, row] : rows_) {
    const std::string path = widget(id);
    const Progress progress = row.control->snapshot();
    std::string text = progress_text(row.label, progress);
    if (row.control->cancelled()) text = row.label + " Cancelling…";
    tcl::call(interp_, {path + ".text", "configure", "-text", text});
    // A total of 0 means the size of the work is not known yet.
    const bool indeterminate = progress.total == 0;
    // Mode and animation change only when the state flips. A new row starts as determinate, so a
    // first total of 0 switches it to the moving bar.
    if (indeterminate != row.indeterminate) {
      row.indeterminate = indeterminate;
      tcl::call(interp_, {path + ".bar", "configure", "-mode",
                          indeterminate ? "indeterminate" : "determinate"});
      tcl::call(interp_, {path + ".bar", indeterminate ? "start" : "stop"});
    }
    if (!indeterminate) {
      // done is clamped to the total; 3 done of 8 gives 3 * 1000 / 8 = 375.
      const std::uint64_t done = std::min(progress.done, progress.total);
      tcl::call(interp_, {path + ".bar", "configure", "-value",
                          static_cast<int>(done * bar_maximum / progress.total)});
    }
  }
  schedule_refresh();
}

void JobRows::schedule_refresh() {
  if (rows_.empty() || refresh_scheduled_) return;
  refresh_scheduled_ = true;
  tcl::call(interp_, {"after", refresh_milliseconds, "::ombrix::refresh_jobs"});
}

}  // namespace ombrix
