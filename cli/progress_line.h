#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "base/job_control.h"

namespace ombrix::cli {

// A line on a terminal that shows a job's progress, redrawn in place five times a second while
// it lives and cleared when it goes.
class ProgressLine {
 public:
  ProgressLine(const JobControl& control, std::string label, std::FILE* terminal);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void draw(const std::string& text);

  const JobControl& control_;
  std::string label_;
  std::FILE* terminal_;
  std::size_t drawn_ = 0;  // code points on the line, to be blanked by the next drawing
  std::mutex lock_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ombrix::cli
