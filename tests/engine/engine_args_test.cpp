/*
 * Checks the argument lists that the engine_args builders return for listing, extracting, testing
 * and creating archives. Each whole list is compared, so order counts as much as content.
 */
#include "engine/engine_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix::engine_args {
namespace {

TEST(EngineArgsTest, EveryCommandLineHoldsItsArgumentsInOrder) {
  struct Case {
    const char* what;
    Args actual;
    Args expected;
  };
  // Awkward names: one with a space, one starting with a dash, and one of non-ASCII bytes. Each
  // must stay a single element, placed after the "--" that ends the switches.
  const std::vector<std::string> names = {"docs/read me.txt", "-starts-with-dash",
                                          "\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> sources = {"/home/ann/a.txt", "/home/ann/photos"};
  // Values with spaces, as in -o/tmp/out dir or -ps3cret pass, stay glued to their switch in a
  // single element. -mhe=on appears only when a password is given. WinRAR's destination comes
  // last, with a slash appended.
  const std::vector<Case> cases = {
      {"7-Zip listing", seven_zip_list("my files/a.7z"), {"l", "-ba", "my files/a.7z"}},
      {"WinRAR listing", winrar_list("my files/a.rar"), {"lb", "-c-", "my files/a.rar"}},
      {"7-Zip extract all: the line ends with the archive",
       seven_zip_extract("/tmp/out dir", "/a/b.7z", {}),
       {"x", "-y", "-o/tmp/out dir", "--", "/a/b.7z"}},
      {"7-Zip extract chosen names",
       seven_zip_extract("/tmp/out", "/a/b.7z", names),
       {"x", "-y", "-o/tmp/out", "--", "/a/b.7z", "docs/read me.txt", "-starts-with-dash",
        "\xC3\xA9t\xC3\xA9"}},
      {"WinRAR extract all: the folder with its separator follows the archive",
       winrar_extract("/a/b.rar", {}, "/tmp/out dir"),
       {"x", "-o+", "--", "/a/b.rar", "/tmp/out dir/"}},
      {"WinRAR extract chosen names",
       winrar_extract("/a/b.rar", names, "/tmp/out"),
       {"x", "-o+", "--", "/a/b.rar", "docs/read me.txt", "-starts-with-dash", "\xC3\xA9t\xC3\xA9",
        "/tmp/out/"}},
      {"test", test("/a/b.7z"), {"t", "/a/b.7z"}},
      {"7Z without a password",
       create_7z("/out/new.7z", sources, std::nullopt),
       {"a", "-t7z", "-mx=7", "/out/new.7z", "/home/ann/a.txt", "/home/ann/photos"}},
      {"7Z with a password",
       create_7z("/out/new.7z", sources, "s3cret pass"),
       {"a", "-t7z", "-mx=7", "-ps3cret pass", "-mhe=on", "/out/new.7z", "/home/ann/a.txt",
        "/home/ann/photos"}},
      {"RAR without a password",
       create_rar("/out/new.rar", sources, std::nullopt),
       {"a", "-ep1", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}},
      {"RAR with a password",
       create_rar("/out/new.rar", sources, "pw"),
       {"a", "-ep1", "-hppw", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}},
      {"ZIP with a password",
       create_password_zip("/out/new.zip", sources, "p w"),
       {"a", "-afzip", "-ep1", "-pp w", "/out/new.zip", "/home/ann/a.txt", "/home/ann/photos"}},
      {"one source", create_rar("/o.rar", {"/s"}, std::nullopt), {"a", "-ep1", "/o.rar", "/s"}},
  };
  // Vector equality checks length, content and order at once.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
}  // namespace ombrix::engine_args
