#pragma once

#include <tcl.h>

#include <map>
#include <memory>
#include <string>

#include "base/job_control.h"

namespace ombrix {

// The rows of the running jobs above the footer: each shows its job's label, what it works on
// and how far it is, a progress bar (moving to and fro while the total is unknown) and a Cancel
// button. The rows are refreshed ten times a second while any job runs.
class JobRows {
 public:
  // The rows live in the frame `container`, which is shown while it has rows, at the bottom of
  // the window above what was packed there before `before` (the footer).
  JobRows(Tcl_Interp* interp, std::string container, std::string before);

  // Adds a row for a job just started; gives its id.
  int add(const std::string& label, std::shared_ptr<JobControl> control);
  // Takes away the row of a job that ended.
  void remove(int id);

  std::size_t size() const { return rows_.size(); }
  // The widget path of the row `id`, for tests.
  std::string widget(int id) const { return container_ + ".job" + std::to_string(id); }

  // Refreshes every row from its job's progress.
  void refresh();

 private:
  struct Row {
    std::string label;
    std::shared_ptr<JobControl> control;
    bool indeterminate = false;
  };
  void schedule_refresh();

  Tcl_Interp* interp_;
  std::string container_;
  std::string before_;
  std::map<int, Row> rows_;
  int next_id_ = 1;
  bool refresh_scheduled_ = false;
};

}  // namespace ombrix
