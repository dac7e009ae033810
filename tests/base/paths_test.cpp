// Paths as text on both platforms: the Windows forms are checked wherever the tests run.
#include "base/paths.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(Paths, FolderBaseAndRootOnBothPlatforms) {
  struct Case {
    Platform platform;
    std::string path;
    std::string parent;
    std::string base;
    std::size_t root;
  };
  constexpr Platform posix = Platform::posix;
  constexpr Platform windows = Platform::windows;
  // Parent of a root is the root itself, and a bare name's parent is ".". A trailing separator is
  // ignored for parent and base. root_length counts prefix characters: 15 for two backslashes,
  // "server", a backslash, "share" and a backslash, 7 for the long-path prefix plus drive and
  // separator, 3 for "C:\\", 2 for "C:".
  const Case cases[] = {
      {posix, "/home/ann/a.txt", "/home/ann", "a.txt", 1},
      {posix, "/home/ann/", "/home", "ann", 1},
      {posix, "/a", "/", "a", 1},
      {posix, "/", "/", "", 1},
      {posix, "a.txt", ".", "a.txt", 0},
      {posix, "dir//b", "dir", "b", 0},
      {posix, "C:\\x", ".", "C:\\x", 0},  // a backslash is a character like any other here
      {windows, "C:\\Users\\ann\\a.txt", "C:\\Users\\ann", "a.txt", 3},
      {windows, "C:/Users/ann/", "C:/Users", "ann", 3},
      {windows, "C:\\a", "C:\\", "a", 3},
      {windows, "C:\\", "C:\\", "", 3},
      {windows, "C:a.txt", "C:", "a.txt", 2},
      {windows, "\\\\server\\share\\dir\\f", "\\\\server\\share\\dir", "f", 15},
      {windows, "\\\\server\\share\\f", "\\\\server\\share\\", "f", 15},
      {windows, "\\\\?\\C:\\f", "\\\\?\\C:\\", "f", 7},
      {windows, "\\top", "\\", "top", 1},
      {windows, "rel\\f", "rel", "f", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parent_folder(c.path, c.platform), c.parent) << c.path;
    EXPECT_EQ(base_name(c.path, c.platform), c.base) << c.path;
    EXPECT_EQ(root_length(c.path, c.platform), c.root) << c.path;
  }
  // join_path adds a separator only when the folder does not already end in one, keeping the
  // folder's own kind, and an empty name returns the folder unchanged.
  EXPECT_EQ(join_path("C:\\out", "a.txt", windows), "C:\\out\\a.txt");
  EXPECT_EQ(join_path("C:/out/", "a.txt", windows), "C:/out/a.txt");
  EXPECT_EQ(join_path("/out", "a.txt", posix), "/out/a.txt");
  EXPECT_EQ(join_path("/out", "", posix), "/out");
}

TEST(Paths, WindowsDeviceNamesWhateverTheirCaseAndExtension) {
  struct Case {
    const char* name;
    bool device;
  };
  // Matching ignores case and anything after a dot, a space before the dot or a colon. COM and LPT
  // need a digit after them, with COM0 and COM10 not counting, and the name must start the string.
  const Case cases[] = {
      {"CON", true},        {"con", true},          {"Nul.txt", true},    {"aux.tar.gz", true},
      {"PRN", true},        {"COM1", true},         {"lpt9.log", true},   {"COM\xC2\xB9", true},
      {"CON .txt", true},   {"NUL:stream", true},   {"CONIN$", true},     {"conout$.x", true},
      {"CONSOLE", false},   {"COM0", false},        {"COM10", false},     {"LPT", false},
      {"xCON", false},      {".nul", false},        {"NUL_", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_windows_device_name(c.name), c.device) << c.name;
}

TEST(Paths, NamesOutsideAsciiSurviveTheStandardLibrary) {
  const std::string name = "\xC3\xA9t\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.txt";
  // The multi-byte UTF-8 bytes must come back unchanged through the standard path type, and
  // filename() must give only the last part.
  EXPECT_EQ(utf8_path(filesystem_path(name)), name);
  EXPECT_EQ(utf8_path(filesystem_path(name).filename()), "\xE6\x97\xA5\xE6\x9C\xAC.txt");
}

}  // namespace
}  // namespace ombrix
