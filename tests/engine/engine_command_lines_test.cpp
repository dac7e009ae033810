/*
 * Checks the EngineCommand that SevenZip and WinRar build, meaning its argument list and the text
 * fed to the engine's standard input. It also checks how each engine turns a rejected run's error
 * text and exit code into a RunVerdict. The two engines pass a password differently. 7-Zip gets it
 * as an input line, while WinRAR gets it inside a -p switch, with -p- when there is none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/platform.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {
namespace {

TEST(EngineCommandLines, EveryCommandLineHoldsItsArgumentsInOrder) {
  const SevenZip seven_zip("/usr/bin/7z");
  const WinRar winrar("/usr/bin/rar");
  struct Case {
    const char* what;
    EngineCommand actual;
    EngineCommand expected;
  };
  const std::vector<std::string> names = {"docs/read me.txt", "-starts-with-dash",
                                          "\xC3\xA9t\xC3\xA9"};
  const std::vector<std::string> sources = {"/home/ann/a.txt", "/home/ann/photos"};
  // Computed from the platform, so the expected WinRAR destinations hold on Windows and POSIX
  // alike.
  const std::string separator(1, path_separator(this_platform));  // ends WinRAR's destination
  // A default-made Password, which the cases treat as no password. Creating a 7Z without one feeds
  // no input at all, not the empty line the other 7-Zip commands get.
  const Password none;
  // 7-Zip reads a password it needs from its standard input; an empty line says there is none,
  // so an encrypted archive ends the run instead of a question that meets an input's end.
  const std::vector<Case> cases = {
      {"7-Zip listing", seven_zip.list("my files/a.7z", none),
       {{"l", "-ba", "my files/a.7z"}, "\n"}},
      {"7-Zip listing with a password", seven_zip.list("a.7z", "s e"),
       {{"l", "-ba", "a.7z"}, "s e\n"}},
      {"WinRAR listing", winrar.list("my files/a.rar", none),
       {{"lb", "-c-", "-p-", "my files/a.rar"}, ""}},
      {"WinRAR listing with a password", winrar.list("a.rar", "pw"),
       {{"lb", "-c-", "-ppw", "a.rar"}, ""}},
      {"7-Zip extract all: the line ends with the archive",
       seven_zip.extract("/a/b.7z", {}, "/tmp/out dir", none),
       {{"x", "-y", "-o/tmp/out dir", "--", "/a/b.7z"}, "\n"}},
      {"7-Zip extract chosen names",
       seven_zip.extract("/a/b.7z", names, "/tmp/out", "pw"),
       {{"x", "-y", "-o/tmp/out", "--", "/a/b.7z", "docs/read me.txt", "-starts-with-dash",
         "\xC3\xA9t\xC3\xA9"},
        "pw\n"}},
      {"WinRAR extract all: the folder with its separator follows the archive",
       winrar.extract("/a/b.rar", {}, "/tmp/out dir", none),
       {{"x", "-o+", "-p-", "--", "/a/b.rar", "/tmp/out dir" + separator}, ""}},
      {"WinRAR extract chosen names",
       winrar.extract("/a/b.rar", names, "/tmp/out", "pw"),
       {{"x", "-o+", "-ppw", "--", "/a/b.rar", "docs/read me.txt", "-starts-with-dash",
         "\xC3\xA9t\xC3\xA9", "/tmp/out" + separator},
        ""}},
      {"7-Zip test", seven_zip.test("/a/b.7z", none), {{"t", "/a/b.7z"}, "\n"}},
      {"WinRAR test", winrar.test("/a/b.rar", "pw"), {{"t", "-ppw", "/a/b.rar"}, ""}},
      {"7Z without a password", SevenZip::create("/out/new.7z", sources, none),
       {{"a", "-t7z", "-mx=7", "/out/new.7z", "/home/ann/a.txt", "/home/ann/photos"}, ""}},
      {"7Z with a password, which 7-Zip reads from its standard input",
       SevenZip::create("/out/new.7z", sources, "pw"),
       {{"a", "-t7z", "-mx=7", "-p", "-mhe=on", "/out/new.7z", "/home/ann/a.txt",
         "/home/ann/photos"},
        "pw\n"}},
      {"RAR without a password", WinRar::create_rar("/out/new.rar", sources, none),
       {{"a", "-ep1", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}, ""}},
      {"RAR with a password", WinRar::create_rar("/out/new.rar", sources, "pw"),
       {{"a", "-ep1", "-hppw", "/out/new.rar", "/home/ann/a.txt", "/home/ann/photos"}, ""}},
      {"ZIP with a password", WinRar::create_password_zip("/out/new.zip", sources, "p w"),
       {{"a", "-afzip", "-ep1", "-pp w", "/out/new.zip", "/home/ann/a.txt", "/home/ann/photos"},
        ""}},
  };
  // Arguments and input are compared separately, so a failure shows which of the two differs.
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual.args, c.expected.args) << c.what;
    EXPECT_EQ(c.actual.input, c.expected.input) << c.what;
  }
}

// What a rejected run says decides between asking for a password, saying it was wrong, and
// saying the file is no archive.
TEST(EngineCommandLines, VerdictsReadTheEnginesWords) {
  // Every 7-Zip case exits with 2, so only its words separate the verdicts. For WinRAR, exit code
  // 11 with empty error text still reads as needs_password, and the same code 3 gives
  // wrong_password or failed depending on the words.
  const SevenZip seven_zip("/usr/bin/7z");
  const WinRar winrar("/usr/bin/rar");
  struct Case {
    // A reference member, bound by the brace-initialised cases to the two engines above, which
    // outlive the vector.
    const ArchiveEngine& engine;
    const char* err;
    unsigned long exit_code;
    bool had_password;
    RunVerdict expected;
  };
  const std::vector<Case> cases = {
      {seven_zip, "ERROR: a.7z\nCan not open encrypted archive. Wrong password?", 2, false,
       RunVerdict::needs_password},
      {seven_zip, "ERROR: Wrong password : x.txt", 2, true, RunVerdict::wrong_password},
      {seven_zip, "ERROR: /a/b.bin\nCan not open the file as archive", 2, false,
       RunVerdict::not_an_archive},
      {seven_zip, "ERROR: /a/b.7z: Is not archive", 2, false, RunVerdict::not_an_archive},
      {seven_zip, "ERROR: Data Error : x.txt", 2, false, RunVerdict::failed},
      {winrar, "", 11, false, RunVerdict::needs_password},
      {winrar, "The specified password is incorrect.", 3, true, RunVerdict::wrong_password},
      {winrar, "b.bin is not RAR archive", 10, false, RunVerdict::not_an_archive},
      {winrar, "CRC failed in x.txt", 3, false, RunVerdict::failed},
  };
  // The first argument, the normal output, is empty in every case. Each verdict here therefore
  // rests on the error text, the exit code and whether a password was given.
  for (const Case& c : cases)
    EXPECT_EQ(c.engine.verdict("", c.err, c.exit_code, c.had_password), c.expected) << c.err;
}

}  // namespace
}  // namespace ombrix
