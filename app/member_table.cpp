/*
 * Keeps the archive listing behind a ttk treeview. show clears the tree, stores the rows, folds
 * their names to lower case and inserts every row in one Tcl call, recording each item id against
 * its row index. sort_by and filter only change order_ or folded_filter_ and then call apply,
 * which asks member_view for the row indices to show and makes exactly those items the root's
 * children. The selection helpers map item ids back to row indices through row_of_item_.
 */
#include "app/member_table.h"

#include "app/tcl.h"
#include "archive/byte_size_text.h"

namespace ombrix {
namespace {

// Tree column ids, in the same order as column_headings; sort_by matches a SortColumn to an index
// by its numeric value.
constexpr const char* column_ids[] = {"name", "size", "packed", "type"};

// Case folding as Tcl does it, for every name in one call: the names joined by NUL, which no
// case mapping produces or removes.
std::vector<std::string> folded(Tcl_Interp* interp, const std::vector<MemberRow>& rows) {
  std::string joined;
  for (const MemberRow& row : rows) {
    joined += row.name;
    joined += '\0';
  }
  const std::string lower = tcl::to_utf8(tcl::call(interp, {"string", "tolower", joined}).get());
  std::vector<std::string> names;
  names.reserve(rows.size());
  // Every name ends in a NUL, so each find succeeds: "Ab","C" fold to "ab\0c\0", giving "ab" (0 to
  // 2), then "c" (3 to 4), then start reaches 5 and the loop stops; no rows leave lower empty.
  for (std::size_t start = 0; start < lower.size();) {
    const std::size_t end = lower.find('\0', start);
    names.push_back(lower.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

MemberTable::MemberTable(Tcl_Interp* interp, std::string tree)
    : interp_(interp), tree_(std::move(tree)) {}

void MemberTable::show(std::vector<MemberRow> rows) {
  tcl::call(interp_, {tree_, "delete", tcl::call(interp_, {tree_, "children", ""})});
  rows_ = std::move(rows);
  folded_names_ = folded(interp_, rows_);
  items_.clear();
  row_of_item_.clear();
  if (!rows_.empty()) {
    std::vector<tcl::Obj> values;
    values.reserve(rows_.size());
    for (const MemberRow& row : rows_)
      values.push_back(tcl::list({row.name, row.size, row.packed, row.type}));
    // One Tcl call fills the table from a list built here; the rows arrive as data, never as
    // script text.
    tcl::call(interp_, {"::ombrix::fill_rows", tree_, tcl::list(values)});
    // Straight after fill_rows the root's children are in rows_ order, so the i-th item id belongs
    // to row i.
    for (const tcl::Obj& item : tcl::elements(interp_, tcl::call(interp_, {tree_, "children", ""}))) {
      row_of_item_.emplace(tcl::to_utf8(item.get()), items_.size());
      items_.push_back(tcl::to_utf8(item.get()));
    }
  }
  // A new listing keeps the sort the user chose, and shows the filter's rows.
  if (order_ || !folded_filter_.empty()) apply();
}

void MemberTable::sort_by(SortColumn column) {
  const bool again = order_ && order_->column == column;
  // The first click on a column sorts ascending, a second flips it to descending, and a third goes
  // back to ascending; any other column starts ascending again.
  order_ = SortOrder{column, again && !order_->descending};
  for (std::size_t i = 0; i < std::size(column_ids); ++i) {
    std::string heading = column_headings[i];
    // Only the sorted column gets an arrow; every other heading is reset to its plain text, which
    // drops an earlier arrow.
    if (static_cast<std::size_t>(column) == i) heading += order_->descending ? " \u25BC" : " \u25B2";
    tcl::call(interp_, {tree_, "heading", column_ids[i], "-text", heading});
  }
  apply();
}

void MemberTable::filter(const std::string& text) {
  // Folded by the same Tcl call as the names, so the containment test compares like with like.
  folded_filter_ = tcl::to_utf8(tcl::call(interp_, {"string", "tolower", text}).get());
  apply();
}

// The rows shown become the root's children in one call: the others are detached, not deleted.
void MemberTable::apply() {
  std::vector<tcl::Obj> shown;
  for (std::size_t row : member_view(rows_, folded_names_, folded_filter_, order_))
    shown.emplace_back(items_[row]);
  tcl::call(interp_, {tree_, "children", "", tcl::list(shown)});
}

std::vector<std::size_t> MemberTable::selected_rows() const {
  std::vector<std::size_t> rows;
  for (const tcl::Obj& item : tcl::elements(interp_, tcl::call(interp_, {tree_, "selection"}))) {
    auto found = row_of_item_.find(tcl::to_utf8(item.get()));
    if (found != row_of_item_.end()) rows.push_back(found->second);
  }
  return rows;
}

std::vector<std::string> MemberTable::selected_names() const {
  std::vector<bool> selected(rows_.size(), false);
  for (std::size_t row : selected_rows()) selected[row] = true;
  std::vector<std::string> names;
  for (const tcl::Obj& item : tcl::elements(interp_, tcl::call(interp_, {tree_, "children", ""}))) {
    const std::size_t row = row_of_item_.at(tcl::to_utf8(item.get()));
    // Walking the shown children rather than the selection gives the names in display order.
    if (selected[row]) names.push_back(rows_[row].name);
  }
  return names;
}

std::string MemberTable::selection_summary() const {
  const std::vector<std::size_t> rows = selected_rows();
  if (rows.empty()) return "";
  std::uint64_t total = 0;
  // A row with no known size adds nothing: selected rows of 100 bytes and of unknown size give "2
  // selected, " followed by byte_size_text(100).
  for (std::size_t row : rows) total += rows_[row].size_bytes.value_or(0);
  return std::to_string(rows.size()) + " selected, " + byte_size_text(total);
}

void MemberTable::select_all() const {
  // Only attached children are selected, so rows hidden by the filter stay unselected.
  tcl::call(interp_, {tree_, "selection", "set", tcl::call(interp_, {tree_, "children", ""})});
}

void MemberTable::take_focus() const {
  const std::vector<tcl::Obj> shown =
      tcl::elements(interp_, tcl::call(interp_, {tree_, "children", ""}));
  if (!shown.empty()) tcl::call(interp_, {tree_, "focus", shown.front()});
  tcl::call(interp_, {"focus", tree_});
}

}  // namespace ombrix
