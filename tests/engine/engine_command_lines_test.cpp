#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {
namespace {

TEST(EngineCommandLines, EveryCommandLineHoldsItsArgumentsInOrder) {
  const SevenZip seven_zip("/usr/bin/7z");
  const WinRar winrar("/usr/bin/rar");
  struct Case {
    const char* what;
    Args actual;
    Args expected;
  };
  const std::vector<std::string> names = {"docs/read me.txt", "-starts-with-dash",
                                          "\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> sources = {"/home/ann/a.txt", "/home/ann/photos"};
  const std::vector<Case> cases = {
      {"7-Zip listing", seven_zip.list_args("my files/a.7z"), {"l", "-ba", "my files/a.7z"}},
      {"WinRAR listing", winrar.list_args("my files/a.rar"), {"lb", "-c-", "my files/a.rar"}},
      {"7-Zip extract all: the line ends with the archive",
       seven_zip.extract_args("/a/b.7z", {}, "/tmp/out dir"),
       {"x", "-y", "-o/tmp/out dir", "--", "/a/b.7z"}},
      {"7-Zip extract chosen names",
       seven_zip.extract_args("/a/b.7z", names, "/tmp/out"),
       {"x", "-y", "-o/tmp/out", "--", "/a/b.7z", "docs/read me.txt", "-starts-with-dash",
        "\xC3\xA9t\xC3\xA9"}},
      {"WinRAR extract all: the folder with its separator follows the archive",
       winrar.extract_args("/a/b.rar", {}, "/tmp/out dir"),
       {"x", "-o+", "--", "/a/b.rar", "/tmp/out dir/"}},
      {"WinRAR extract chosen names",
       winrar.extract_args("/a/b.rar", names, "/tmp/out"),
       {"x", "-o+", "--", "/a/b.rar", "docs/read me.txt", "-starts-with-dash", "\xC3\xA9t\xC3\xA9",
        "/tmp/out/"}},
      {"7-Zip test", seven_zip.test_args("/a/b.7z"), {"t", "/a/b.7z"}},
      {"WinRAR test", winrar.test_args("/a/b.rar"), {"t", "/a/b.rar"}},
      {"7Z without a password",
       SevenZip::create_args("/out/new.7z", sources, false),
       {"a", "-t7z", "-mx=7", "/out/new.7z", "/home/ann/a.txt", "/home/ann/photos"}},
      {"7Z with a password, which 7-Zip reads from its standard input",
       SevenZip::create_args("/out/new.7z", sources, true),
       {"a", "-t7z", "-mx=7", "-p", "-mhe=on", "/out/new.7z", "/home/ann/a.txt",
        "/home/ann/photos"}},
      {"RAR without a password",
       WinRar::create_rar_args("/out/new.rar", sources, std::nullopt),
       {"a", "-ep1", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}},
      {"RAR with a password",
       WinRar::create_rar_args("/out/new.rar", sources, "pw"),
       {"a", "-ep1", "-hppw", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}},
      {"ZIP with a password",
       WinRar::create_password_zip_args("/out/new.zip", sources, "p w"),
       {"a", "-afzip", "-ep1", "-pp w", "/out/new.zip", "/home/ann/a.txt", "/home/ann/photos"}},
      {"one source", WinRar::create_rar_args("/o.rar", {"/s"}, std::nullopt), {"a", "-ep1", "/o.rar", "/s"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
}  // namespace ombrix
