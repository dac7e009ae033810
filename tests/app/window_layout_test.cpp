// The window as it stands after start: title, sizes, styles, widget tree and the engine line.
#include <gtest/gtest.h>

#include "tests/app/window_harness.h"
#include "tests/support/fake_engine.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

std::string text_of(Tcl_Interp* interp, std::initializer_list<tcl::Obj> words) {
  return tcl::to_utf8(tcl::call(interp, words).get());
}

TEST(WindowLayout, StartsEmptyWithTitleSizesAndStatus) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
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
  EXPECT_TRUE(harness.dialogs().empty());
  // Other applications cannot send scripts into the window.
  EXPECT_EQ(text_of(interp, {"info", "commands", "send"}), "");
}

TEST(WindowLayout, ToolbarHoldsEightButtonsInOrder) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  std::vector<std::string> labels;
  std::vector<std::string> styles;
  std::vector<std::string> paddings;
  for (const tcl::Obj& button : tcl::elements(interp, tcl::call(interp, {"pack", "slaves", ".toolbar"}))) {
    labels.push_back(text_of(interp, {button, "cget", "-text"}));
    styles.push_back(text_of(interp, {button, "cget", "-style"}));
    tcl::Obj info = tcl::call(interp, {"pack", "info", button});
    paddings.push_back(text_of(interp, {"dict", "get", info, "-padx"}) + "/" +
                       text_of(interp, {"dict", "get", info, "-side"}));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Ombrix Unzip", "Open Archive", "Create ZIP",
                                              "Create 7Z", "Create TAR.GZ", "Create RAR",
                                              "Extract All", "Test Archive"}));
  EXPECT_EQ(styles[0], "Primary.TButton");
  for (std::size_t i = 1; i < styles.size(); ++i) EXPECT_EQ(styles[i], "TButton") << labels[i];
  EXPECT_EQ(paddings[0], "0 8/left");
  for (std::size_t i = 1; i < paddings.size(); ++i) EXPECT_EQ(paddings[i], "4/left") << labels[i];
}

TEST(WindowLayout, RowsStackInOrderAndOnlyTheTableGrows) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  EXPECT_EQ(text_of(interp, {"pack", "slaves", "."}), ".header .toolbar .info .table .footer");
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
  EXPECT_EQ(grown - normal, 220);
}

TEST(WindowLayout, MemberTableHasItsColumnsAndScrollbar) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
  const std::string tree = harness.window().tree();
  EXPECT_EQ(text_of(interp, {tree, "cget", "-show"}), "headings");
  EXPECT_EQ(text_of(interp, {tree, "cget", "-selectmode"}), "extended");
  struct Expected {
    const char* id;
    const char* heading;
    const char* width;
    const char* anchor;
  };
  for (const Expected& column : {Expected{"name", "File name", "510", "w"},
                                 Expected{"size", "Size", "120", "e"},
                                 Expected{"packed", "Packed", "120", "e"},
                                 Expected{"type", "Type", "110", "center"}}) {
    EXPECT_EQ(text_of(interp, {tree, "heading", column.id, "-text"}), column.heading);
    // Shown, the columns stretch over the table's width from the widths they were given.
    EXPECT_GE(std::stoi(text_of(interp, {tree, "column", column.id, "-width"})),
              std::stoi(column.width));
    EXPECT_EQ(text_of(interp, {tree, "column", column.id, "-anchor"}), column.anchor);
    EXPECT_EQ(text_of(interp, {tree, "heading", column.id, "-command"}), "");
  }
  EXPECT_EQ(text_of(interp, {".table.scroll", "cget", "-orient"}), "vertical");
  EXPECT_EQ(text_of(interp, {".table.scroll", "cget", "-command"}), tree + " yview");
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
  EXPECT_EQ(text_of(interp, {"ttk::style", "map", "Primary.TButton", "-background"}),
            "active #125ca6");
  EXPECT_EQ(style("TButton", "-padding"), "12 8");
  EXPECT_EQ(style("Treeview", "-rowheight"), "27");
  EXPECT_EQ(style("Treeview", "-fieldbackground"), "white");
  // Sizes and weights, whatever sans family stands in for Segoe UI here.
  tcl::Obj header_font = tcl::call(interp, {"ttk::style", "configure", "Header.TLabel", "-font"});
  EXPECT_EQ(text_of(interp, {"lrange", header_font, 1, "end"}), "20 bold");
  tcl::Obj heading_font =
      tcl::call(interp, {"ttk::style", "configure", "Treeview.Heading", "-font"});
  EXPECT_EQ(text_of(interp, {"lrange", heading_font, 1, "end"}), "10 bold");
}

TEST(WindowLayout, LogoIsTheResourceReducedByEight) {
  WindowHarness harness;
  Tcl_Interp* interp = harness.interp();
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
  for (const Case& c : {Case{{"7z", "rar"}, "RAR/7Z engine: 7-Zip"},
                        Case{{"rar"}, "RAR/7Z engine: WinRAR"},
                        Case{{}, "RAR/7Z engine: Not installed"}}) {
    TempDir bin;
    for (const std::string& engine : c.engines) write_fake_engine(bin / engine, {});
    ScopedEnv path("PATH", bin.path().string());
    WindowHarness harness;
    EXPECT_EQ(harness.window().engine_line(), c.line);
    // Installing an engine later leaves the line as it was.
    write_fake_engine(bin / "7zz", {});
    harness.pump_for(std::chrono::milliseconds(50));
    EXPECT_EQ(harness.window().engine_line(), c.line);
  }
}

}  // namespace
}  // namespace ombrix::testing
