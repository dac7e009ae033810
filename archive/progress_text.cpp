/*
 * Builds a job's one-line status: the label, then a percentage or a byte count, then the member in
 * progress, shortened in the middle.
 */
#include "archive/progress_text.h"

#include <algorithm>

#include "archive/byte_size_text.h"
#include "base/text.h"

namespace ombrix {
namespace {

constexpr std::size_t longest_name = 48;  // code points of the member shown

}  // namespace

std::string progress_text(const std::string& label, const Progress& progress) {
  std::string text = label;
  if (progress.total > 0) {
    // Clamped so an overshooting count reads at most 100%; done 3 of total 4 gives 75.
    const std::uint64_t done = std::min(progress.done, progress.total);
    text += " " + std::to_string(done * 100 / progress.total) + "%";
  } else if (progress.done > 0 && progress.in_bytes) {
    text += " " + byte_size_text(progress.done);
  }
  if (!progress.current.empty())
    text += " \u2014 " + text::middle_shortened(progress.current, longest_name);
  return text;
}

}  // namespace ombrix
