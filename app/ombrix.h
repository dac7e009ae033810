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

#include "app/fitted_label.h"
#include "app/job_rows.h"
#include "app/member_table.h"
#include "app/settings.h"
#include "app/job_runner.h"
#include "app/tcl.h"
#include "archive/member_row.h"
#include "base/password.h"

namespace ombrix {

inline constexpr const char* APP_NAME = "Ombrix";

// The file-type filter list of the open dialogs: label, then patterns separated by blanks.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> ARCHIVE_TYPES{{
    {"All supported archives",
     "*.zip *.rar *.7z *.tar *.tgz *.tar.gz *.tbz2 *.tar.bz2 *.txz *.tar.xz *.tzst *.tar.zst "
     "*.gz *.bz2 *.xz"},
    {"All files", "*"},  // "*.*" would hide names without a dot
}};

// The kinds of dialog whose last folder is remembered between runs.
enum class Place { open, extract, save };

// How a job's end is shown: `on_success` runs first with the result; `quiet` leaves the status
// to it and shows no box.
struct JobEnd {
  std::function<void(const std::string& result)> on_success;
  bool quiet = false;
};

// The main window: the Tk root window with the program's state, and every command as a method.
// Everything here runs on the UI thread; background jobs reach it only through `busy`'s report.
class Ombrix {
 public:
  // The work of a command's second half: returns the result text (possibly empty) or throws.
  using Job = JobRunner::Job;
  // The work of a command on an archive that may be encrypted: given the password known so far.
  using PasswordJob = std::function<std::string(const Password&, JobControl&)>;


  // Builds the window. `arguments` are the command-line arguments after the program's path.
  explicit Ombrix(std::vector<std::string> arguments);
  ~Ombrix();
  Ombrix(const Ombrix&) = delete;
  Ombrix& operator=(const Ombrix&) = delete;

  // Runs the event loop until the window is closed.
  void run();

  void handle_command_line();
  void busy(const std::string& label, Job job, JobEnd end = {});
  // Runs `job` on `archive` with `password`; when it fails for want of a password, or a wrong
  // one, asks the user ("Archive password:", "Wrong password.") and runs it again. A password
  // that worked is remembered while `archive` stays current.
  void busy_with_password(const std::string& label, const std::string& archive, PasswordJob job,
                          JobEnd end, Password password);
  void choose_archive();
  void ombrix_unzip();
  // Makes `path` current and lists it in the background; `then` runs once the rows are shown.
  void open_archive(const std::string& path, std::function<void()> then = {});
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
  // An information box that ends with a question; true for Yes.
  bool info_with_question(const std::string& text, const std::string& question);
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
  const JobRows& job_rows() const { return *job_rows_; }
  const FittedLabel& path_label() const { return *path_label_; }
  const FittedLabel& status_label() const { return *status_label_; }

 private:
  void _style();
  void _ui();
  void build_header();
  void build_logo();
  void build_toolbar();
  void arrange_toolbar();
  void build_info_row(const std::string& font_family);
  void build_filter();
  void build_table();
  void build_footer(const std::string& font_family, const std::string& extract_selected);
  void set_status(const std::string& text);
  void set_path_line(const std::string& text);
  void show_listing(std::vector<MemberRow> listed);
  // Starts `job` with a row of its own; `then` gets its outcome on the UI thread.
  void start_job(const std::string& label, Job job, std::function<void(const JobOutcome&)> then);
  void show_outcome(const JobOutcome& outcome, const JobEnd& end);
  std::string dialog_folder(Place place) const;
  void remember_folder(Place place, const std::string& folder);
  std::string save_dialog(const std::string& title, const std::string& extension,
                          const std::string& type_name, const std::string& pattern);
  std::string archive_dialog(const std::string& title);
  void bind_shortcuts();
  void accept_drops();
  // After an extraction: the result, and the offer to show the folder in the file manager.
  void offer_to_open(const std::string& result, const std::string& folder);
  void open_folder(const std::string& folder);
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
  std::unique_ptr<JobRows> job_rows_;
  std::unique_ptr<MemberTable> table_;
  std::unique_ptr<FittedLabel> path_label_;
  std::unique_ptr<FittedLabel> status_label_;
  std::vector<int> toolbar_rows_;  // the row of each toolbar button as last arranged
  Settings settings_{settings_file()};
  Password archive_password_;  // the one that opened the current archive
  int listing_ = 0;            // the latest listing started: an older one's rows are dropped
};

}  // namespace ombrix
