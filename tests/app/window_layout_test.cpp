// The window as it stands after start: title, sizes, styles, widget tree and the engine line.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

// Runs one Tcl command and returns its result as UTF-8 text.
std::string text_of(Tcl_Interp* interp, std::initializer_list<tcl::Obj> words) {
  return tcl::to_utf8(tcl::call(interp, words).get());
}

TEST(WindowLayout, StartsEmptyWithTitleSizesAndStatus) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  // Running the event loop first lets the window be mapped at its starting size; Tk reports a
  // width and height of 1 for a window that is not yet mapped.
  harness.pump_for(std::chrono::milliseconds(300));

  EXPECT_EQ(text_of(interp, {"wm", "title", "."}), "Ombrix — Offline ZIP & Unzip");
  EXPECT_EQ(text_of(interp, {"wm", "minsize", "."}), "820 540");
  EXPECT_EQ(text_of(interp, {"winfo", "width", "."}), "1040");
  EXPECT_EQ(text_of(interp, {"winfo", "height", "."}), "680");
  EXPECT_EQ(harness.window().path_line(), "No archive open");
  EXPECT_EQ(harness.window().status(), "Ready");
  EXPECT_FALSE(harness.window().archive().has_value());
  EXPECT_TRUE(harness.window().members().empty());
  EXPECT_TRUE(harness.rows().empty());
  // Nothing asks the user anything at start, so the scripted record is empty.
  EXPECT_TRUE(harness.dialogs().empty());
  // Other applications cannot send scripts into the window.
  EXPECT_EQ(text_of(interp, {"info", "commands", "send"}), "");
}

TEST(WindowLayout, ToolbarHoldsEightButtonsInOrder) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  harness.pump_for(std::chrono::milliseconds(100));
  std::vector<std::string> labels;
  std::vector<std::string> styles;
  std::vector<std::string> places;
  // Buttons are read in the order winfo children lists them. Each place is kept as row,column and
  // then padx, so "0,3 3" means row 0, column 3, with 3 pixels on each side.
  for (const tcl::Obj& button : tcl::elements(interp, tcl::call(interp, {"winfo", "children", ".toolbar"}))) {
    labels.push_back(text_of(interp, {button, "cget", "-text"}));
    styles.push_back(text_of(interp, {button, "cget", "-style"}));
    tcl::Obj info = tcl::call(interp, {"grid", "info", button});
    places.push_back(text_of(interp, {"dict", "get", info, "-row"}) + "," +
                     text_of(interp, {"dict", "get", info, "-column"}) + " " +
                     text_of(interp, {"dict", "get", info, "-padx"}));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Ombrix Unzip", "Open Archive", "Create ZIP",
                                              "Create 7Z", "Create TAR.GZ", "Create RAR",
                                              "Extract All", "Test Archive"}));
  EXPECT_EQ(styles[0], "Primary.TButton");
  for (std::size_t i = 1; i < styles.size(); ++i) EXPECT_EQ(styles[i], "TButton") << labels[i];
  // One row at the default size.
  EXPECT_EQ(places[0], "0,0 0 6");
  // Every other button sits in row 0, in the column matching its position, with 3 pixels on either
  // side; a button wrapped onto a second row would break this.
  for (std::size_t i = 1; i < places.size(); ++i)
    EXPECT_EQ(places[i], "0," + std::to_string(i) + " 3") << labels[i];
}

TEST(WindowLayout, RowsStackInOrderAndOnlyTheTableGrows) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  // The footer is packed from the bottom before the table, so that it keeps its place.
  EXPECT_EQ(text_of(interp, {"pack", "slaves", "."}), ".header .toolbar .info .footer .table");
  // Only the table may take extra space; every other row keeps its requested height.
  EXPECT_EQ(text_of(interp, {"dict", "get", tcl::call(interp, {"pack", "info", ".table"}), "-expand"}), "1");
  for (const char* row : {".header", ".toolbar", ".info", ".footer"})
    EXPECT_EQ(text_of(interp, {"dict", "get", tcl::call(interp, {"pack", "info", row}), "-expand"}), "0") << row;
  EXPECT_EQ(text_of(interp, {".header", "cget", "-padding"}), "22 16 22 16");
  EXPECT_EQ(text_of(interp, {".toolbar", "cget", "-padding"}), "18 14 18 14");
  EXPECT_EQ(text_of(interp, {".info", "cget", "-padding"}), "18 0 18 8");
  EXPECT_EQ(text_of(interp, {".table", "cget", "-padding"}), "18 0 18 10");
  EXPECT_EQ(text_of(interp, {".footer", "cget", "-padding"}), "18 4 18 14");
  EXPECT_EQ(text_of(interp, {".header.brand.titlebox.title", "cget", "-text"}), "Ombrix");
  EXPECT_EQ(text_of(interp, {".header.brand.titlebox.subtitle", "cget", "-text"}),
            "All common archive formats • Private • Works completely offline");
  EXPECT_EQ(text_of(interp, {".footer.extract", "cget", "-text"}), "Extract Selected");

  // Enlarged, the table takes the new height; it never goes below the minimum size.
  tcl::call(interp, {"wm", "geometry", ".", "1200x900"});
  tcl::call(interp, {"update"});
  int grown = std::stoi(text_of(interp, {"winfo", "height", ".table.tree"}));
  tcl::call(interp, {"wm", "geometry", ".", "1040x680"});
  tcl::call(interp, {"update"});
  int normal = std::stoi(text_of(interp, {"winfo", "height", ".table.tree"}));
  // Going from 680 to 900 pixels high adds 220, and all of it must reach the tree, which holds
  // only while no other row expands.
  EXPECT_EQ(grown - normal, 220);
}

// At the smallest, the default and a large size, with a long path and a long status: every
// widget lies inside the window at its full width, and the footer keeps one height.
TEST(WindowLayout, EveryWidgetFitsAtEverySize) {
  TempDir dir;
  // Two folder levels of 120 and 80 characters give a path that the test expects to be shortened
  // at every size tried.
  const std::string folder = dir / (std::string(120, 'd') + "/" + std::string(80, 'e'));
  std::filesystem::create_directories(folder);
  write_zip(folder + "/a very long archive name that goes on and on.zip", {{"a.txt", "a"}});
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  // The archive is opened before the status job runs, so the path line already holds the long
  // path.
  harness.window().open_archive(folder + "/a very long archive name that goes on and on.zip");
  harness.wait_for_jobs();
  const std::string long_status = "Extracted successfully to:\n" + folder;
  // The job only returns its text. That text becomes the outcome shown in a message box and the
  // status in the footer, long enough to need shortening.
  harness.window().busy("Extracting…", [&](JobControl&) { return long_status; });
  harness.wait_for_message_boxes(1);
  auto number = [&](std::initializer_list<tcl::Obj> words) { return std::stoi(text_of(interp, words)); };
  std::vector<std::string> widgets = {".table.tree", ".table.scroll", ".info.path", ".info.engine",
                                      ".info.filter.entry", ".footer.status", ".footer.extract"};
  for (const tcl::Obj& button : tcl::elements(interp, tcl::call(interp, {"winfo", "children", ".toolbar"})))
    widgets.push_back(tcl::to_utf8(button.get()));
  int footer_height = 0;
  // The minimum size, the starting size, and one larger than both.
  for (const char* size : {"820x540", "1040x680", "1600x1000"}) {
    tcl::call(interp, {"wm", "geometry", ".", size});
    harness.pump_for(std::chrono::milliseconds(100));
    const int right = number({"winfo", "width", "."});
    const int bottom = number({"winfo", "height", "."});
    for (const std::string& widget : widgets) {
      const std::string where = std::string(size) + " " + widget;
      EXPECT_EQ(text_of(interp, {"winfo", "ismapped", widget}), "1") << where;
      // Positions are taken relative to the window's own root position, so the bounds to check are
      // the window's width and height.
      const int x = number({"winfo", "rootx", widget}) - number({"winfo", "rootx", "."});
      const int y = number({"winfo", "rooty", widget}) - number({"winfo", "rooty", "."});
      EXPECT_LE(x + number({"winfo", "width", widget}), right) << where;
      EXPECT_LE(y + number({"winfo", "height", widget}), bottom) << where;
      // Toolbar buttons and the extract button must get at least the width they ask for, so none
      // of their labels is cut.
      if (widget.starts_with(".toolbar") || widget == ".footer.extract")
        EXPECT_GE(number({"winfo", "width", widget}), number({"winfo", "reqwidth", widget})) << where;
    }
    // Long texts are shortened in the middle and show whole in their tooltips.
    const std::string path_shown = harness.window().path_label().shown();
    EXPECT_NE(path_shown.find("…"), std::string::npos) << size;
    // However short the path becomes, the end of the archive name stays visible.
    EXPECT_TRUE(path_shown.ends_with("goes on and on.zip")) << path_shown;
    EXPECT_EQ(harness.window().path_label().tooltip().text(), harness.window().path_line());
    EXPECT_EQ(harness.window().status_label().tooltip().text(), long_status) << size;
    // The footer height is taken at the first size, and every later size must match it.
    if (footer_height == 0) footer_height = number({"winfo", "height", ".footer"});
    EXPECT_EQ(number({"winfo", "height", ".footer"}), footer_height) << size;
  }
}

TEST(WindowLayout, MemberTableHasItsColumnsAndScrollbar) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  const std::string tree = harness.window().tree();
  // Only the headings show, and extended selection lets several rows be chosen at once.
  EXPECT_EQ(text_of(interp, {tree, "cget", "-show"}), "headings");
  EXPECT_EQ(text_of(interp, {tree, "cget", "-selectmode"}), "extended");
  struct Expected {
    const char* id;
    const char* heading;
    const char* width;
    const char* anchor;
  };
  // The widths here are lower bounds, checked with GE, because shown columns only stretch from
  // them.
  for (const Expected& column : {Expected{"name", "File name", "510", "w"},
                                 Expected{"size", "Size", "120", "e"},
                                 Expected{"packed", "Packed", "120", "e"},
                                 Expected{"type", "Type", "110", "center"}}) {
    EXPECT_EQ(text_of(interp, {tree, "heading", column.id, "-text"}), column.heading);
    // Shown, the columns stretch over the table's width from the widths they were given.
    EXPECT_GE(std::stoi(text_of(interp, {tree, "column", column.id, "-width"})),
              std::stoi(column.width));
    EXPECT_EQ(text_of(interp, {tree, "column", column.id, "-anchor"}), column.anchor);
    // Each heading runs ::ombrix::sort_by_ followed by its column id, for example
    // ::ombrix::sort_by_size.
    EXPECT_EQ(text_of(interp, {tree, "heading", column.id, "-command"}),
              std::string("::ombrix::sort_by_") + column.id);
  }
  EXPECT_EQ(text_of(interp, {".table.scroll", "cget", "-orient"}), "vertical");
  EXPECT_EQ(text_of(interp, {".table.scroll", "cget", "-command"}), tree + " yview");
  // The scrollbar and the tree point at each other, so scrolling either one moves both.
  EXPECT_EQ(text_of(interp, {tree, "cget", "-yscrollcommand"}), ".table.scroll set");
}

TEST(WindowLayout, StylesFollowTheirTable) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  auto style = [&](const char* name, const char* option) {
    return text_of(interp, {"ttk::style", "configure", name, option});
  };
  EXPECT_EQ(text_of(interp, {"ttk::style", "theme", "use"}), "clam");
  EXPECT_EQ(text_of(interp, {".", "cget", "-background"}), "white");
  EXPECT_EQ(style("TLabel", "-foreground"), "#173f73");
  EXPECT_EQ(style("Sub.TLabel", "-foreground"), "#52677f");
  EXPECT_EQ(style("Primary.TButton", "-background"), "#1976d2");
  EXPECT_EQ(style("Primary.TButton", "-foreground"), "white");
  // The primary button changes colour only while active; no other state is mapped.
  EXPECT_EQ(text_of(interp, {"ttk::style", "map", "Primary.TButton", "-background"}),
            "active #125ca6");
  EXPECT_EQ(style("TButton", "-padding"), "12 8");
  EXPECT_EQ(style("Treeview", "-rowheight"), "27");
  EXPECT_EQ(style("Treeview", "-fieldbackground"), "white");
  // Sizes and weights, whatever sans family stands in for Segoe UI here.
  tcl::Obj header_font = tcl::call(interp, {"ttk::style", "configure", "Header.TLabel", "-font"});
  // The first word is the font family, which depends on the installed fonts; lrange 1 end keeps
  // only the size and weight.
  EXPECT_EQ(text_of(interp, {"lrange", header_font, 1, "end"}), "20 bold");
  tcl::Obj heading_font =
      tcl::call(interp, {"ttk::style", "configure", "Treeview.Heading", "-font"});
  EXPECT_EQ(text_of(interp, {"lrange", heading_font, 1, "end"}), "10 bold");
}

TEST(WindowLayout, LogoIsTheResourceReducedByEight) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  // ASSERT rather than EXPECT: without a logo, the dereference below would be invalid.
  ASSERT_TRUE(harness.window().logo_image().has_value());
  const std::string logo = *harness.window().logo_image();
  EXPECT_EQ(text_of(interp, {"image", "width", logo}), "48");
  EXPECT_EQ(text_of(interp, {"image", "height", logo}), "48");
  EXPECT_EQ(text_of(interp, {".header.brand.logo", "cget", "-image"}), logo);
  EXPECT_EQ(text_of(interp, {"pack", "slaves", ".header.brand"}),
            ".header.brand.logo .header.brand.titlebox");
}

// The engine line names what discovery finds once at start, preferring 7-Zip.
TEST(WindowLayout, EngineLineNamesTheEngineFoundAtStart) {
  struct Case {
    std::vector<std::string> engines;
    std::string line;
  };
  // The first case finds both fakes and must report the 7z one, the second finds only rar, and the
  // third finds neither.
  for (const Case& c : {Case{{"7z", "rar"}, "RAR/7Z engine: 7-Zip"},
                        Case{{"rar"}, "RAR/7Z engine: WinRAR"},
                        Case{{}, "RAR/7Z engine: Not installed"}}) {
    TempDir bin;
    for (const std::string& engine : c.engines) write_fake_engine(bin / engine, {});
    // PATH holds only the temporary folder, so discovery sees the fakes written there and nothing
    // installed on the machine.
    ScopedEnv path("PATH", bin.path().string());
    WindowHarness harness;
    EXPECT_EQ(harness.window().engine_line(), c.line);
    // Installing an engine later leaves the line as it was.
    write_fake_engine(bin / "7zz", {});
    // The event loop runs briefly, so that any later rescan would have a chance to change the
    // line.
    harness.pump_for(std::chrono::milliseconds(50));
    EXPECT_EQ(harness.window().engine_line(), c.line);
  }
}

}  // namespace
}  // namespace ombrix::testing
