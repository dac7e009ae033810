#include "app/ombrix.h"
#include "base/failure.h"
#include "base/platform.h"
#include "engine/child_process.h"
#include "engine/path_search.h"
#include "engine/runners.h"

namespace ombrix {
namespace {

// The desktop's own way to show a folder: xdg-open on Linux, Explorer on Windows.
const char* const file_manager = this_platform == Platform::windows ? "explorer" : "xdg-open";

}  // namespace

void Ombrix::offer_to_open(const std::string& result, const std::string& folder) {
  set_status(result);
  if (info_with_question(result, "Open the folder in the file manager?")) open_folder(folder);
}

// The file manager gets the folder as one argument, never through a shell. It runs beside the
// window; only a start that fails is told.
void Ombrix::open_folder(const std::string& folder) {
  const std::optional<std::string> program = find_on_search_path(file_manager);
  if (!program) throw Failure("No file manager was found to show the folder:\n" + folder);
  jobs_->start(
      std::make_shared<JobControl>(),
      [program = *program, folder](JobControl&) {
        const ChildOutcome run = run_child(program, {folder});
        // Explorer ends with 1 when it has shown the folder.
        if (this_platform == Platform::posix && run.exit_code != 0)
          throw Failure(engine_output_text(run.out, run.err)
                            .value_or("The file manager could not show the folder:\n" + folder));
        return std::string();
      },
      [this](const JobOutcome& outcome) {
        if (outcome.failure) error_box(*outcome.failure);
      });
}

}  // namespace ombrix
