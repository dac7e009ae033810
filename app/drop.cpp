#include "app/ombrix.h"
#include "base/failure.h"
#include "base/file_system.h"

namespace ombrix {

// An archive dropped on the window opens as Open Archive opens it, through tkdnd where it is
// installed; without it the window works as before, without drop.
void Ombrix::accept_drops() {
  if (!tcl::try_call(interp_, {"package", "require", "tkdnd"})) return;
  tcl::call(interp_, {"tkdnd::drop_target", "register", ".", "DND_Files"});
  tcl::create_command(interp_, "::ombrix::dropped", [this](const std::vector<std::string>& words) {
    guarded([&] {
      for (const tcl::Obj& path : tcl::elements(interp_, tcl::Obj(words.at(0)))) {
        const std::string dropped = tcl::to_utf8(path.get());
        const std::optional<FileInfo> info = file_info(dropped, true);
        if (info && info->is_regular()) {
          open_archive(dropped);
          return;  // the first file among those dropped
        }
      }
    });
    return std::string("copy");  // tkdnd's word for a drop taken
  });
  // tkdnd puts the dropped paths, as a list, where %D stands.
  tcl::call(interp_, {"bind", ".", "<<Drop:DND_Files>>", "::ombrix::dropped %D"});
}

}  // namespace ombrix
