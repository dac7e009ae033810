#include "archive/suffix_text.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

TEST(SuffixText, TakesTheUpperCasedTextAfterTheLastDotOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* suffix;
  };
  const Case cases[] = {
      {"photo.jpeg", "JPEG"},
      {"backup.tar.gz", "GZ"},
      {"docs/readme.md", "MD"},
      {"docs.d/readme", ""},        // a dot in a folder's name is no suffix
      {"docs\\readme.txt", "TXT"},  // backslash separates components too
      {"src.v2\\Makefile", ""},
      {"photos.2024/", "2024"},  // a trailing separator is ignored
      {"archive.Tar.Gz//", "GZ"},
      {"Makefile", ""},
      {".profile", ""},  // leading dots hide a file; they start no suffix
      {"..hidden.cfg", "CFG"},
      {"name.", ""},  // ends in a dot
      {"...", ""},
      {"", ""},
      {"/", ""},
      {"café.crème", "CRÈME"},
      {"data.ñ", "Ñ"},
  };
  for (const Case& c : cases) EXPECT_EQ(suffix_text(c.name), c.suffix) << c.name;
}

}  // namespace
}  // namespace ombrix
