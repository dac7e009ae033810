#include "base/folder.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/platform.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::failure_text;

// Windows reads a device name as the device wherever it stands, so a folder there could never
// be reached by its name again; elsewhere these are names like any other.
TEST(Folder, RefusesOnWindowsTheNamesOfDevices) {
  const testing::TempDir dir;
  const Folder folder = Folder::open(utf8_path(dir.path()), "out");
  struct Case {
    const char* name;
    bool device;
  };
  const Case cases[] = {
      {"nul", true},      {"Com1.txt", true},    {"CON .txt", true},
      {"conin$", true},   {"CONOUT$.log", true}, {"LPT\xC2\xB2", true},
      {"CONSOLE", false}, {"COM10", false},      {"nul_", false},
  };
  for (const Case& c : cases) {
    const bool refused = this_platform == Platform::windows && c.device;
    const std::string expected =
        refused ? std::string(c.name) + ": " +
                      testing::system_text(0, testing::windows_error::invalid_name)
                : "";
    EXPECT_EQ(failure_text([&] { EXPECT_TRUE(folder.make_child(c.name, c.name)); }), expected)
        << c.name;
  }
}

}  // namespace
}  // namespace ombrix
