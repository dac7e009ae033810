#include <array>

#include "app/ombrix.h"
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
  int pad_left;
  int pad_right;
  const char* command;
  void (Ombrix::*method)();
};

constexpr std::array<ToolbarButton, 8> toolbar_buttons{{
    {"unzip", "Ombrix Unzip", "Primary.TButton", 0, 8, "ombrix_unzip", &Ombrix::ombrix_unzip},
    {"open", "Open Archive", "TButton", 4, 4, "choose_archive", &Ombrix::choose_archive},
    {"zip", "Create ZIP", "TButton", 4, 4, "create_zip", &Ombrix::create_zip},
    {"sevenzip", "Create 7Z", "TButton", 4, 4, "create_7z", &Ombrix::create_7z},
    {"targz", "Create TAR.GZ", "TButton", 4, 4, "create_tar_gz", &Ombrix::create_tar_gz},
    {"rar", "Create RAR", "TButton", 4, 4, "create_rar", &Ombrix::create_rar},
    {"extractall", "Extract All", "TButton", 4, 4, "extract_all", &Ombrix::extract_all},
    {"test", "Test Archive", "TButton", 4, 4, "test_archive", &Ombrix::test_archive},
}};

struct Column {
  const char* id;
  const char* heading;
  int width;
  const char* anchor;
};

constexpr std::array<Column, 4> table_columns{{
    {"name", "File name", 510, "w"},
    {"size", "Size", 120, "e"},
    {"packed", "Packed", 120, "e"},
    {"type", "Type", 110, "center"},
}};

// The engine line names the engine found at start; it is never recomputed.
std::string engine_name() {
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
  // The footer button and the table's double-click run the same command.
  const std::string extract_selected = command("extract_selected", &Ombrix::extract_selected);
  build_table(extract_selected);
  build_footer(extract_selected);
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
    full = tcl::call(interp_, {"image", "create", "photo", "-file", resource_path("ombrix_logo.png")});
    reduced = tcl::call(interp_, {"image", "create", "photo"});
    tcl::call(interp_, {reduced, "copy", full, "-subsample", 8, 8});
    tcl::call(interp_, {"ttk::label", ".header.brand.logo", "-style", "Header.TLabel", "-image",
                        reduced});
    tcl::call(interp_, {"pack", ".header.brand.logo", "-side", "left", "-padx", tcl::list({0, 12})});
    logo_image_ = tcl::to_utf8(reduced.get());
  } catch (const Failure&) {
    tcl::try_call(interp_, {"destroy", ".header.brand.logo"});
    if (reduced.get() != nullptr) tcl::try_call(interp_, {"image", "delete", reduced});
    logo_image_.reset();
  }
  if (full.get() != nullptr) tcl::try_call(interp_, {"image", "delete", full});
}

void Ombrix::build_toolbar() {
  tcl::call(interp_, {"ttk::frame", ".toolbar", "-padding", tcl::list({18, 14, 18, 14})});
  tcl::call(interp_, {"pack", ".toolbar", "-fill", "x"});
  for (const ToolbarButton& button : toolbar_buttons) {
    std::string widget = std::string(".toolbar.") + button.widget;
    tcl::call(interp_, {"ttk::button", widget, "-text", button.label, "-style", button.style,
                        "-command", command(button.command, button.method)});
    tcl::call(interp_, {"pack", widget, "-side", "left", "-padx",
                        tcl::list({button.pad_left, button.pad_right})});
  }
}

void Ombrix::build_info_row(const std::string& family) {
  tcl::call(interp_, {"ttk::frame", ".info", "-padding", tcl::list({18, 0, 18, 8})});
  tcl::call(interp_, {"pack", ".info", "-fill", "x"});
  tcl::set_var(interp_, path_var_, "No archive open");
  tcl::call(interp_, {"ttk::label", ".info.path", "-style", "TLabel", "-textvariable", path_var_,
                      "-font", tcl::list({family, 10, "bold"})});
  tcl::call(interp_, {"pack", ".info.path", "-side", "left"});
  tcl::set_var(interp_, engine_var_, "RAR/7Z engine: " + engine_name());
  tcl::call(interp_, {"ttk::label", ".info.engine", "-style", "TLabel", "-textvariable",
                      engine_var_});
  tcl::call(interp_, {"pack", ".info.engine", "-side", "right"});
}

void Ombrix::build_table(const std::string& on_double_click) {
  tcl::call(interp_, {"ttk::frame", ".table", "-padding", tcl::list({18, 0, 18, 10})});
  tcl::call(interp_, {"pack", ".table", "-fill", "both", "-expand", 1});
  std::vector<tcl::Obj> ids;
  for (const Column& column : table_columns) ids.emplace_back(column.id);
  tcl::call(interp_, {"ttk::treeview", tree_, "-style", "Treeview", "-columns", tcl::list(ids),
                      "-show", "headings", "-selectmode", "extended"});
  for (const Column& column : table_columns) {
    tcl::call(interp_, {tree_, "heading", column.id, "-text", column.heading});
    tcl::call(interp_, {tree_, "column", column.id, "-width", column.width, "-anchor",
                        column.anchor});
  }
  tcl::call(interp_, {"ttk::scrollbar", ".table.scroll", "-orient", "vertical", "-command",
                      tcl::list({tree_, "yview"})});
  tcl::call(interp_, {tree_, "configure", "-yscrollcommand", tcl::list({".table.scroll", "set"})});
  tcl::call(interp_, {"pack", tree_, "-side", "left", "-fill", "both", "-expand", 1});
  tcl::call(interp_, {"pack", ".table.scroll", "-side", "right", "-fill", "y"});
  tcl::call(interp_, {"bind", tree_, "<Double-1>", on_double_click});

  // One Tcl call fills the table from a list of rows built in C++; the rows arrive as data,
  // never as script text.
  tcl::call(interp_, {"proc", "::ombrix::fill_rows", "tree rows",
                      "foreach row $rows { $tree insert {} end -values $row }"});
}

void Ombrix::build_footer(const std::string& extract_selected) {
  tcl::call(interp_, {"ttk::frame", ".footer", "-padding", tcl::list({18, 4, 18, 14})});
  tcl::call(interp_, {"pack", ".footer", "-fill", "x"});
  tcl::set_var(interp_, status_, "Ready");
  tcl::call(interp_, {"ttk::label", ".footer.status", "-style", "TLabel", "-textvariable", status_});
  tcl::call(interp_, {"pack", ".footer.status", "-side", "left"});
  tcl::call(interp_, {"ttk::button", ".footer.extract", "-text", "Extract Selected", "-style",
                      "TButton", "-command", extract_selected});
  tcl::call(interp_, {"pack", ".footer.extract", "-side", "right"});
}

void Ombrix::replace_rows(const std::vector<tcl::Obj>& rows) {
  tcl::Obj children = tcl::call(interp_, {tree_, "children", ""});
  tcl::call(interp_, {tree_, "delete", children});
  if (!rows.empty()) tcl::call(interp_, {"::ombrix::fill_rows", tree_, tcl::list(rows)});
}

}  // namespace ombrix
