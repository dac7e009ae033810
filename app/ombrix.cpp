#include "app/ombrix.h"

#include <tk.h>

#include "base/failure.h"
#include "engine/resource_path.h"

namespace ombrix {
namespace {

// Tk on X11 cannot take an .ico as a window icon; the logo PNG gives the window its icon there.
// Neither is a reason not to start: without them the toolkit's default icon stays.
void set_window_icon(Tcl_Interp* interp) {
  tcl::try_call(interp, {"wm", "iconbitmap", ".", resource_path("ombrix.ico")});
  try {
    tcl::Obj photo = tcl::call(interp, {"image", "create", "photo", "-file",
                                        resource_path("ombrix_logo.png")});
    tcl::try_call(interp, {"wm", "iconphoto", ".", "-default", photo});
    tcl::try_call(interp, {"image", "delete", photo});
  } catch (const Failure&) {
    // No readable logo: the default icon stays, as it does without the .ico.
  }
}

}  // namespace

Ombrix::Ombrix(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  interp_ = Tcl_CreateInterp();
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    std::string message = Tcl_GetStringResult(interp_);
    Tcl_DeleteInterp(interp_);
    throw Failure(message);
  }
  // No other application may send scripts into this one.
  Tcl_DeleteCommand(interp_, "send");
  ui_thread_ = Tcl_GetCurrentThread();
  jobs_ = std::make_unique<JobRunner>(ui_thread_);
  tcl::call(interp_, {"namespace", "eval", "::ombrix", ""});

  tcl::call(interp_, {"wm", "title", ".", std::string(APP_NAME) + " — Offline ZIP & Unzip"});
  set_window_icon(interp_);
  tcl::call(interp_, {"wm", "geometry", ".", "1040x680"});
  tcl::call(interp_, {"wm", "minsize", ".", 820, 540});
  archive_.reset();
  members_.clear();
  _style();
  _ui();
  job_rows_ = std::make_unique<JobRows>(interp_, ".jobs", ".table");
  bind_shortcuts();
  accept_drops();
  // Through Tcl's own timer, which dies with the interpreter, never outliving the window.
  tcl::call(interp_, {"after", 200, command("handle_command_line", &Ombrix::handle_command_line)});
}

Ombrix::~Ombrix() {
  jobs_.reset();  // waits for the jobs still running: they report to this window
  if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteInterp(interp_);
}

void Ombrix::run() { Tk_MainLoop(); }

std::string Ombrix::status() const { return tcl::get_var(interp_, status_); }
std::string Ombrix::path_line() const { return tcl::get_var(interp_, path_var_); }
std::string Ombrix::engine_line() const { return tcl::get_var(interp_, engine_var_); }


std::string Ombrix::command(const std::string& name, void (Ombrix::*method)()) {
  std::string full_name = "::ombrix::" + name;
  tcl::create_command(interp_, full_name, [this, method] { guarded([this, method] { (this->*method)(); }); });
  return full_name;
}

}  // namespace ombrix
