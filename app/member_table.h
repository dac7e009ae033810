#pragma once

#include <tcl.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/member_row.h"
#include "archive/member_view.h"

namespace ombrix {

// The member table: the tree view's rows and what stands behind them. Every row is inserted
// once per listing; sorting and filtering only reorder and hide them, in one call to the tree,
// so 100,000 rows answer at once.
class MemberTable {
 public:
  MemberTable(Tcl_Interp* interp, std::string tree);

  // Shows `rows` in listing order, unsorted and unfiltered. Empty: clears the table.
  void show(std::vector<MemberRow> rows);

  // Sorts by `column`: ascending, or the other way when it is sorted by it already. The
  // column's heading carries an arrow.
  void sort_by(SortColumn column);
  // Shows only rows whose name contains `text`, case-insensitively.
  void filter(const std::string& text);

  // The names of the selected rows, in the table's order.
  std::vector<std::string> selected_names() const;
  // "N selected, SIZE" for the footer, or "" when nothing is selected.
  std::string selection_summary() const;
  // Selects every shown row.
  void select_all() const;
  // Gives the tree the keyboard focus, with its first shown row as the focus row.
  void take_focus() const;

 private:
  void apply();
  std::vector<std::size_t> selected_rows() const;

  Tcl_Interp* interp_;
  std::string tree_;
  std::vector<MemberRow> rows_;
  std::vector<std::string> folded_names_;
  std::vector<std::string> items_;  // the tree's item id of each row
  std::unordered_map<std::string, std::size_t> row_of_item_;
  std::optional<SortOrder> order_;
  std::string folded_filter_;
};

// The column headings, in column order.
inline constexpr const char* column_headings[] = {"File name", "Size", "Packed", "Type"};

}  // namespace ombrix
