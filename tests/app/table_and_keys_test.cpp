// The member table as the user works with it: sorting, filtering, the selection in the footer,
// and the keyboard.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/window_harness.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

std::string text_of(Tcl_Interp* interp, std::initializer_list<tcl::Obj> words) {
  return tcl::to_utf8(tcl::call(interp, words).get());
}

// The widget of the main window that has or will get the keyboard focus.
std::string focused(Tcl_Interp* interp) { return text_of(interp, {"focus", "-lastfor", "."}); }

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_zip(dir / "a.zip", {{"file10.txt", std::string(300, 'x')},
                              {"docs/", ""},
                              {"File9.txt", std::string(5000, 'y')},
                              {"readme", "r"}});
    harness.window().open_archive(dir / "a.zip");
    harness.wait_for_jobs();
  }
  std::vector<std::string> names() {
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : harness.rows()) shown.push_back(row[0]);
    return shown;
  }
  // A key pressed with the focus where it is now. The window's own focus, not the display's:
  // other tests' windows on the same display may hold that.
  void press(const std::string& key) {
    const std::string focus = focused(harness.interp());
    tcl::call(harness.interp(), {"event", "generate", focus, key});
    tcl::call(harness.interp(), {"update"});
  }

  TempDir dir;
  WindowHarness harness;
};

TEST_F(TableTest, HeadingsSortFoldersFirstAndAgainReversed) {
  Tcl_Interp* interp = harness.interp();
  const std::string tree = harness.window().tree();
  EXPECT_EQ(names(), (std::vector<std::string>{"file10.txt", "docs/", "File9.txt", "readme"}));
  tcl::call(interp, {"uplevel", "#0", tcl::call(interp, {tree, "heading", "name", "-command"})});
  EXPECT_EQ(names(), (std::vector<std::string>{"docs/", "File9.txt", "file10.txt", "readme"}));
  EXPECT_EQ(text_of(interp, {tree, "heading", "name", "-text"}), "File name ▲");
  tcl::call(interp, {"uplevel", "#0", tcl::call(interp, {tree, "heading", "name", "-command"})});
  EXPECT_EQ(names(), (std::vector<std::string>{"docs/", "readme", "file10.txt", "File9.txt"}));
  EXPECT_EQ(text_of(interp, {tree, "heading", "name", "-text"}), "File name ▼");
  tcl::call(interp, {"uplevel", "#0", tcl::call(interp, {tree, "heading", "size", "-command"})});
  EXPECT_EQ(names(), (std::vector<std::string>{"docs/", "readme", "file10.txt", "File9.txt"}));
  EXPECT_EQ(text_of(interp, {tree, "heading", "name", "-text"}), "File name");
  EXPECT_EQ(text_of(interp, {tree, "heading", "size", "-text"}), "Size ▲");
}

TEST_F(TableTest, TheFilterNarrowsByNameAndTheFooterSumsTheSelection) {
  Tcl_Interp* interp = harness.interp();
  tcl::set_var(interp, "::ombrix::filter", "FILE");
  EXPECT_EQ(names(), (std::vector<std::string>{"file10.txt", "File9.txt"}));
  press("<Control-a>");
  EXPECT_EQ(text_of(interp, {".footer.selection", "cget", "-text"}), "2 selected, 5.2 KB");
  // Enter extracts what is selected, as the footer button does.
  harness.queue_answer(dir / "out");
  press("<Return>");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(read_file(dir / "out/File9.txt"), std::string(5000, 'y'));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/readme"));

  tcl::call(interp, {"focus", harness.window().tree()});
  press("<Escape>");
  EXPECT_EQ(tcl::get_var(interp, "::ombrix::filter"), "");
  EXPECT_EQ(names().size(), 4u);
}

TEST_F(TableTest, TheKeyboardReachesEveryCommand) {
  Tcl_Interp* interp = harness.interp();
  const std::string tree = harness.window().tree();
  // After opening, the table has the focus and the arrow keys move the selection.
  EXPECT_EQ(focused(interp), tree);
  press("<Down>");
  const std::string second = text_of(interp, {"lindex", tcl::call(interp, {tree, "children", ""}), 1});
  EXPECT_EQ(text_of(interp, {tree, "selection"}), second);

  press("<Control-f>");
  EXPECT_EQ(focused(interp), ".info.filter.entry");
  press("<Return>");  // from the filter back to the table
  EXPECT_EQ(focused(interp), tree);

  press("<Control-t>");
  harness.wait_for_message_boxes(1);
  EXPECT_EQ(harness.message_boxes()[0].option("-message"),
            "Archive test passed. No errors were found.");
  harness.queue_answer(dir / "all");
  press("<Control-e>");
  harness.wait_for_message_boxes(2);
  EXPECT_EQ(read_file(dir / "all/readme"), "r");
  harness.queue_answer("");
  press("<Control-o>");
  EXPECT_EQ(harness.dialogs().back().option("-title"), "Open archive");
}

}  // namespace
}  // namespace ombrix::testing
