/*
 * Builds Ombrix's main Tk window from top to bottom: header with logo, a wrapping toolbar, an info
 * row with engine, filter and path, the footer, then the member table. The toolbar and table are
 * driven by the two constant arrays below, and their order is the order on screen. Each callback
 * is a Tcl command made by create_command that captures `this`, so it calls back into this Ombrix
 * object. The filter, sort and selection callbacks reach table_, which is made only in
 * build_table, the last step; nothing in these steps triggers them before then.
 */
#include <array>

#include "app/ombrix.h"
#include "app/member_table.h"
#include "app/ui_font.h"
#include "engine/discovery.h"
#include "base/failure.h"
#include "engine/resource_path.h"

namespace ombrix {
namespace {

struct ToolbarButton {
  const char* widget;
  const char* label;
  const char* style;
  // Used both as the button's grid -padx and in arrange_toolbar's width sum, so the wrapping
  // matches the real spacing.
  int pad_left;
  int pad_right;
  const char* command;
  void (Ombrix::*method)();
};

// Array order is the on-screen order and the order in which arrange_toolbar fills its rows.
constexpr std::array<ToolbarButton, 8> toolbar_buttons{{
    {"unzip", "Ombrix Unzip", "Primary.TButton", 0, 6, "ombrix_unzip", &Ombrix::ombrix_unzip},
    {"open", "Open Archive", "TButton", 3, 3, "choose_archive", &Ombrix::choose_archive},
    {"zip", "Create ZIP", "TButton", 3, 3, "create_zip", &Ombrix::create_zip},
    {"sevenzip", "Create 7Z", "TButton", 3, 3, "create_7z", &Ombrix::create_7z},
    {"targz", "Create TAR.GZ", "TButton", 3, 3, "create_tar_gz", &Ombrix::create_tar_gz},
    {"rar", "Create RAR", "TButton", 3, 3, "create_rar", &Ombrix::create_rar},
    {"extractall", "Extract All", "TButton", 3, 3, "extract_all", &Ombrix::extract_all},
    {"test", "Test Archive", "TButton", 3, 3, "test_archive", &Ombrix::test_archive},
}};

struct Column {
  const char* id;
  const char* heading;
  int width;
  int min_width;
  const char* anchor;
};

// Each entry's index is cast to SortColumn in build_table, so reordering these changes which sort
// each heading asks for.
constexpr std::array<Column, 4> table_columns{{
    {"name", column_headings[0], 510, 160, "w"},
    {"size", column_headings[1], 120, 70, "e"},
    {"packed", column_headings[2], 120, 70, "e"},
    {"type", column_headings[3], 110, 60, "center"},
}};

// The engine line names the engine found at start; it is never recomputed.
std::string engine_name() {
  // 7-Zip wins when both are found.
  if (find_7zip()) return "7-Zip";
  if (find_winrar()) return "WinRAR";
  return "Not installed";
}

}  // namespace

void Ombrix::_ui() {
  const std::string& family = ui_font_family(interp_);
  build_header();
  build_toolbar();
  build_info_row(family);
  // The footer is packed before the table, so that a small window takes its space from the
  // table and never from the footer.
  build_footer(family, command("extract_selected", &Ombrix::extract_selected));
  build_table();
}

void Ombrix::build_header() {
  tcl::call(interp_, {"ttk::frame", ".header", "-style", "Header.TFrame", "-padding",
                      tcl::list({22, 16, 22, 16})});
  tcl::call(interp_, {"pack", ".header", "-fill", "x"});
  tcl::call(interp_, {"ttk::frame", ".header.brand", "-style", "Header.TFrame"});
  tcl::call(interp_, {"pack", ".header.brand", "-fill", "x"});

  build_logo();

  tcl::call(interp_, {"ttk::frame", ".header.brand.titlebox", "-style", "Header.TFrame"});
  tcl::call(interp_, {"pack", ".header.brand.titlebox", "-side", "left"});
  tcl::call(interp_, {"ttk::label", ".header.brand.titlebox.title", "-text", "Ombrix", "-style",
                      "Header.TLabel"});
  tcl::call(interp_, {"pack", ".header.brand.titlebox.title", "-anchor", "w"});
  tcl::call(interp_, {"ttk::label", ".header.brand.titlebox.subtitle", "-text",
                      "All common archive formats • Private • Works completely offline", "-style",
                      "Sub.TLabel"});
  tcl::call(interp_, {"pack", ".header.brand.titlebox.subtitle", "-anchor", "w"});
}

void Ombrix::build_logo() {
  // The logo is drawn at an eighth of its size; any failure leaves the header without it.
  tcl::Obj full;
  tcl::Obj reduced;
  try {
    // The result is the new image's name, kept as an Obj and used as a command word below.
    full = tcl::call(interp_, {"image", "create", "photo", "-file", resource_path("ombrix_logo.png")});
    reduced = tcl::call(interp_, {"image", "create", "photo"});
    // -subsample 8 8 copies every eighth pixel in each direction into `reduced`.
    tcl::call(interp_, {reduced, "copy", full, "-subsample", 8, 8});
    tcl::call(interp_, {"ttk::label", ".header.brand.logo", "-style", "Header.TLabel", "-image",
                        reduced});
    tcl::call(interp_, {"pack", ".header.brand.logo", "-side", "left", "-padx", tcl::list({0, 12})});
    // Only the reduced image is kept, and its name stays in logo_image_ while the label shows it.
    logo_image_ = tcl::to_utf8(reduced.get());
  } catch (const Failure&) {
    tcl::try_call(interp_, {"destroy", ".header.brand.logo"});
    // On failure the reduced image is deleted as well; `full` is handled after the block on both
    // paths.
    if (reduced.get() != nullptr) tcl::try_call(interp_, {"image", "delete", reduced});
    logo_image_.reset();
  }
  // The full-size image is no longer needed once it has been copied, whether the block succeeded
  // or failed.
  if (full.get() != nullptr) tcl::try_call(interp_, {"image", "delete", full});
}

void Ombrix::build_toolbar() {
  tcl::call(interp_, {"ttk::frame", ".toolbar", "-padding", tcl::list({18, 14, 18, 14})});
  tcl::call(interp_, {"pack", ".toolbar", "-fill", "x"});
  for (const ToolbarButton& button : toolbar_buttons) {
    std::string widget = std::string(".toolbar.") + button.widget;
    tcl::call(interp_, {"ttk::button", widget, "-text", button.label, "-style", button.style,
                        "-command", command(button.command, button.method)});
  }
  // <Configure> fires on every resize of the toolbar frame, so the layout is redone as the window
  // changes.
  tcl::create_command(interp_, "::ombrix::arrange_toolbar", [this] { arrange_toolbar(); });
  tcl::call(interp_, {"bind", ".toolbar", "<Configure>", "::ombrix::arrange_toolbar"});
  // Run once now, so the buttons are gridded before the first <Configure> arrives.
  arrange_toolbar();
}

// The buttons in one row when the window is wide enough, as at its default size; else in as
// many rows as it takes, so that none falls out of a narrow window.
void Ombrix::arrange_toolbar() {
  const auto pixels = [this](std::initializer_list<tcl::Obj> words) {
    // std::stoi throws on a non-numeric answer, and that exception leaves arrange_toolbar.
    return std::stoi(tcl::to_utf8(tcl::call(interp_, words).get()));
  };
  // 36 is the 18-pixel left plus the 18-pixel right padding set on .toolbar.
  int width = pixels({"winfo", "width", ".toolbar"}) - 36;  // less the frame's padding
  // A frame not yet mapped reports width 1, which gives -35 here; the huge width keeps every
  // button in row 0.
  if (width <= 1) width = 1 << 20;  // not yet shown: one row
  std::vector<int> rows;
  int row = 0;
  int used = 0;
  for (const ToolbarButton& button : toolbar_buttons) {
    const int needed = pixels({"winfo", "reqwidth", std::string(".toolbar.") + button.widget}) +
                       button.pad_left + button.pad_right;
    // The used > 0 test puts a button wider than the whole width in a row of its own rather than
    // opening empty rows. With width 500 and needs of 200, 200 and 200, the rows come out 0, 0, 1.
    if (used > 0 && used + needed > width) {
      ++row;
      used = 0;
    }
    used += needed;
    rows.push_back(row);
  }
  // An unchanged layout is not gridded again, so repeated <Configure> events cost only the
  // measuring.
  if (rows == toolbar_rows_) return;
  toolbar_rows_ = rows;
  int column = 0;
  for (std::size_t i = 0; i < toolbar_buttons.size(); ++i) {
    // The column restarts at 0 whenever a button opens a new row.
    column = i > 0 && rows[i] != rows[i - 1] ? 0 : column;
    const ToolbarButton& button = toolbar_buttons[i];
    // Every row above the last gets 6 pixels below it; rows.back() is the last row's index.
    tcl::call(interp_, {"grid", std::string(".toolbar.") + button.widget, "-row", rows[i],
                        "-column", column++, "-sticky", "w", "-padx",
                        tcl::list({button.pad_left, button.pad_right}), "-pady",
                        tcl::list({0, rows[i] < rows.back() ? 6 : 0})});
  }
}

void Ombrix::build_info_row(const std::string& family) {
  tcl::call(interp_, {"ttk::frame", ".info", "-padding", tcl::list({18, 0, 18, 8})});
  tcl::call(interp_, {"pack", ".info", "-fill", "x"});
  // Set before the label is made, so its -textvariable shows the engine line at once.
  tcl::set_var(interp_, engine_var_, "RAR/7Z engine: " + engine_name());
  tcl::call(interp_, {"ttk::label", ".info.engine", "-style", "TLabel", "-textvariable",
                      engine_var_});
  tcl::call(interp_, {"pack", ".info.engine", "-side", "right"});
  build_filter();
  // Made before set_path_line, which calls through path_label_.
  path_label_ = std::make_unique<FittedLabel>(interp_, ".info.path", "TLabel",
                                              tcl::list({family, 10, "bold"}), "path");
  tcl::call(interp_, {"pack", ".info.path", "-side", "left", "-fill", "x", "-expand", 1});
  set_path_line("No archive open");
}

// The filter narrows the table as it is typed.
void Ombrix::build_filter() {
  const std::string filter_var = "::ombrix::filter";
  // Written before the trace exists, so this write does not call apply_filter before table_ is
  // made.
  tcl::set_var(interp_, filter_var, "");
  tcl::call(interp_, {"ttk::frame", ".info.filter"});
  tcl::call(interp_, {"ttk::label", ".info.filter.label", "-text", "Filter:"});
  tcl::call(interp_, {"ttk::entry", ".info.filter.entry", "-width", 18, "-textvariable",
                      filter_var});
  tcl::call(interp_, {"pack", ".info.filter.label", ".info.filter.entry", "-side", "left",
                      "-padx", tcl::list({0, 4})});
  tcl::call(interp_, {"pack", ".info.filter", "-side", "right", "-padx", tcl::list({12, 16})});
  // Tcl appends the variable name, index and operation to a trace command; the no-argument form of
  // create_command drops those words.
  tcl::create_command(interp_, "::ombrix::apply_filter", [this, filter_var] {
    // The filter text is read from the variable itself, not from the trace's words.
    guarded([&] { table_->filter(tcl::get_var(interp_, filter_var)); });
  });
  // Each write to the variable, such as each keystroke in the entry, runs apply_filter.
  tcl::call(interp_, {"trace", "add", "variable", filter_var, "write", "::ombrix::apply_filter"});
}

void Ombrix::build_table() {
  tcl::call(interp_, {"ttk::frame", ".table", "-padding", tcl::list({18, 0, 18, 10})});
  tcl::call(interp_, {"pack", ".table", "-fill", "both", "-expand", 1});
  std::vector<tcl::Obj> ids;
  for (const Column& column : table_columns) ids.emplace_back(column.id);
  // -show headings hides the tree column #0, so rows show only the four value columns.
  tcl::call(interp_, {"ttk::treeview", tree_, "-style", "Treeview", "-columns", tcl::list(ids),
                      "-show", "headings", "-selectmode", "extended"});
  for (std::size_t i = 0; i < table_columns.size(); ++i) {
    const Column& column = table_columns[i];
    const std::string sort_command = std::string("::ombrix::sort_by_") + column.id;
    // i is captured by value, giving one command per column.
    tcl::create_command(interp_, sort_command, [this, i] {
      guarded([&] { table_->sort_by(static_cast<SortColumn>(i)); });
    });
    tcl::call(interp_, {tree_, "heading", column.id, "-text", column.heading, "-command",
                        sort_command});
    // The name column gives way when the window narrows; the others keep their width.
    tcl::call(interp_, {tree_, "column", column.id, "-width", column.width, "-minwidth",
                        column.min_width, "-stretch", i == 0 ? 1 : 0, "-anchor", column.anchor});
  }
  // The scrollbar is packed first, so that a narrow window narrows the table, not the bar.
  tcl::call(interp_, {"ttk::scrollbar", ".table.scroll", "-orient", "vertical", "-command",
                      tcl::list({tree_, "yview"})});
  // The scrollbar drives the tree's yview, and the tree reports its position back through the
  // scrollbar's set, linking the two both ways.
  tcl::call(interp_, {tree_, "configure", "-yscrollcommand", tcl::list({".table.scroll", "set"})});
  tcl::call(interp_, {"pack", ".table.scroll", "-side", "right", "-fill", "y"});
  tcl::call(interp_, {"pack", tree_, "-side", "left", "-fill", "both", "-expand", 1});

  // A double-click extracts only when it lands on a row, not on a heading or a column divider.
  tcl::create_command(interp_, "::ombrix::double_click",
                      [this](const std::vector<std::string>& where) {
                        // `where` holds the binding's %x and %y; at() throws std::out_of_range if
                        // fewer than two words arrive.
                        guarded([&] {
                          const std::string region = tcl::to_utf8(
                              tcl::call(interp_, {tree_, "identify", "region", where.at(0),
                                                  where.at(1)})
                                  .get());
                          // Heading, separator and empty regions fall through without extracting.
                          if (region == "cell" || region == "tree") extract_selected();
                        });
                        return std::string();
                      });
  // %x and %y are relative to the tree, as identify expects.
  tcl::call(interp_, {"bind", tree_, "<Double-1>", "::ombrix::double_click %x %y"});
  tcl::create_command(interp_, "::ombrix::selection_changed", [this] {
    // The footer label is rewritten on every selection change.
    tcl::call(interp_, {".footer.selection", "configure", "-text", table_->selection_summary()});
  });
  tcl::call(interp_, {"bind", tree_, "<<TreeviewSelect>>", "::ombrix::selection_changed"});

  // One Tcl call fills the table from a list of rows built in C++; the rows arrive as data,
  // never as script text.
  tcl::call(interp_, {"proc", "::ombrix::fill_rows", "tree rows",
                      "foreach row $rows { $tree insert {} end -values $row }"});
  table_ = std::make_unique<MemberTable>(interp_, tree_);
}

void Ombrix::build_footer(const std::string& family, const std::string& extract_selected) {
  tcl::call(interp_, {"ttk::frame", ".footer", "-padding", tcl::list({18, 4, 18, 14})});
  // Packed with -side bottom before the table, so the footer's height is reserved first.
  tcl::call(interp_, {"pack", ".footer", "-side", "bottom", "-fill", "x"});
  // extract_selected is the script that _ui got from command().
  tcl::call(interp_, {"ttk::button", ".footer.extract", "-text", "Extract Selected", "-style",
                      "TButton", "-command", extract_selected});
  tcl::call(interp_, {"pack", ".footer.extract", "-side", "right"});
  tcl::call(interp_, {"ttk::label", ".footer.selection", "-style", "TLabel"});
  tcl::call(interp_, {"pack", ".footer.selection", "-side", "right", "-padx", tcl::list({12, 12})});
  status_label_ = std::make_unique<FittedLabel>(interp_, ".footer.status", "TLabel",
                                                tcl::list({family, 10}), "status");
  tcl::call(interp_, {"pack", ".footer.status", "-side", "left", "-fill", "x", "-expand", 1});
  // set_status calls through status_label_, so this call has to follow its creation.
  set_status("Ready");
}

void Ombrix::set_status(const std::string& text) {
  // Sets the Tcl variable named by status_ and the fitted label to the same text.
  tcl::set_var(interp_, status_, text);
  status_label_->set_text(text);
}

void Ombrix::set_path_line(const std::string& text) {
  tcl::set_var(interp_, path_var_, text);
  path_label_->set_text(text);
}

}  // namespace ombrix
