#pragma once

#include <tcl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/job_runner.h"
#include "app/tcl.h"

namespace ombrix {

inline constexpr const char* APP_NAME = "Ombrix";

// The file-type filter list of the open dialogs: label, then patterns separated by blanks.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> ARCHIVE_TYPES{{
    {"All supported archives",
     "*.zip *.rar *.7z *.tar *.tgz *.tar.gz *.tbz2 *.tar.bz2 *.txz *.tar.xz *.gz *.bz2 *.xz"},
    {"All files", "*.*"},
}};

// The main window: the Tk root window with the program's state, and every command as a method.
// Everything here runs on the UI thread; background jobs reach it only through `busy`'s report.
class Ombrix {
 public:
  // The work of a command's second half: returns the result text (possibly empty) or throws.
  using Job = JobRunner::Job;

  // Builds the window. `arguments` are the command-line arguments after the program's path.
  explicit Ombrix(std::vector<std::string> arguments);
  ~Ombrix();
  Ombrix(const Ombrix&) = delete;
  Ombrix& operator=(const Ombrix&) = delete;

  // Runs the event loop until the window is closed.
  void run();

  void handle_command_line();
  void busy(const std::string& label, Job job, std::function<void()> on_success = {});
  void choose_archive();
  void ombrix_unzip();
  void open_archive(const std::string& path);
  std::vector<std::string> collect_sources();
  std::optional<std::string> password();
  void create_zip();
  void compress_folder_from_explorer(const std::string& folder);
  void create_rar();
  void create_7z();
  void create_tar_gz();
  void extract_to(const std::optional<std::vector<std::string>>& selected);
  void extract_all();
  void extract_selected();
  void test_archive();

  // The message kinds, all modal and titled APP_NAME.
  void info_box(const std::string& text);
  void error_box(const std::string& text);
  bool yes_no(const std::string& question);
  std::optional<std::string> masked_question(const std::string& prompt);

  // Runs one entry point of a command; a failure it raises is shown in an error box.
  void guarded(const std::function<void()>& command);

  // State, as tests and the command line see it.
  Tcl_Interp* interp() const { return interp_; }
  const std::optional<std::string>& archive() const { return archive_; }
  const std::vector<std::string>& members() const { return members_; }
  std::string status() const;
  std::string path_line() const;
  std::string engine_line() const;
  const std::string& tree() const { return tree_; }
  const std::optional<std::string>& logo_image() const { return logo_image_; }

 private:
  void _style();
  void _ui();
  void build_header();
  void build_logo();
  void build_toolbar();
  void build_info_row(const std::string& font_family);
  void build_table(const std::string& on_double_click);
  void build_footer(const std::string& extract_selected);
  void set_status(const std::string& text);
  void replace_rows(const std::vector<tcl::Obj>& rows);
  // Makes a Tcl command that runs `method` inside the command guard.
  std::string command(const std::string& name, void (Ombrix::*method)());

  std::vector<std::string> arguments_;
  Tcl_Interp* interp_ = nullptr;
  Tcl_ThreadId ui_thread_ = nullptr;
  std::optional<std::string> archive_;
  std::vector<std::string> members_;
  std::string path_var_ = "::ombrix::path_var";
  std::string engine_var_ = "::ombrix::engine_var";
  std::string status_ = "::ombrix::status";
  std::string tree_ = ".table.tree";
  std::optional<std::string> logo_image_;
  std::unique_ptr<JobRunner> jobs_;
};

}  // namespace ombrix
