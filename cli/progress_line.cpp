#include "cli/progress_line.h"

#include <chrono>

#include "archive/progress_text.h"
#include "base/text.h"

namespace ombrix::cli {
namespace {

constexpr auto redraw_interval = std::chrono::milliseconds(200);
constexpr std::size_t widest = 79;  // code points: the line never wraps on an 80-column terminal

}  // namespace

ProgressLine::ProgressLine(const JobControl& control, std::string label, std::FILE* terminal)
    : control_(control), label_(std::move(label)), terminal_(terminal) {
  thread_ = std::thread([this] {
    std::unique_lock hold(lock_);
    while (!stop_.wait_for(hold, redraw_interval, [this] { return stopping_; }))
      draw(text::first_code_points(progress_text(label_, control_.snapshot()), widest));
  });
}

ProgressLine::~ProgressLine() {
  {
    std::lock_guard hold(lock_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.join();
  if (drawn_ > 0) draw("");
}

// Blanks, not an escape sequence, so that every console shows it alike.
void ProgressLine::draw(const std::string& text) {
  const std::size_t length = text::code_point_count(text);
  std::string line = "\r" + text;
  if (drawn_ > length) line += std::string(drawn_ - length, ' ') + "\r" + text;
  std::fputs(line.c_str(), terminal_);
  std::fflush(terminal_);
  drawn_ = length;
}

}  // namespace ombrix::cli
