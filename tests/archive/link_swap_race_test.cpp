// A folder of the destination swapped for a symbolic link while an extraction writes into it,
// over and over, by a thread racing the extraction: the extraction may fail or succeed, but it
// never writes through a link that leads out of the destination.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "archive/jobs.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/support/failure_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::StartsWith;

constexpr int entry_count = 3000;
constexpr int rounds = 5;

// 3,000 small files under sub/, twenty to a folder: each of the 150 folders is reached from the
// destination anew, through whatever stands at sub/ at that moment.
void write_many_files(const std::string& path) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < entry_count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sub/%03d/f%04d.txt", i / 20, i);
    entries.push_back({name, "file " + std::to_string(i)});
  }
  write_zip(path, entries);
}

// Everything below `root` (files, folders, links), or only its regular files; links are not
// followed.
std::size_t count_below(const std::string& root, bool files_only = false) {
  std::size_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (!files_only || item.symlink_status().type() == fs::file_type::regular) ++count;
  return count;
}

TEST(LinkSwapRace, AFolderSwappedForALinkNeverLeadsAWriteOutOfTheDestination) {
  TempDir dir;
  write_many_files(dir / "many.zip");
  const std::string dest = dir / "D";
  const std::string outside = dir / "outside";  // beside D
  fs::create_directory(outside);
  // A link that stays inside D may be followed or refused (the check before writing cannot
  // tell a link that vanishes under it from one that leads out), but never leads out either.
  struct Case {
    const char* what;
    std::string target;  // of the link put at D/sub
  };
  const std::vector<Case> cases = {
      {"a link to a folder beside D", outside},
      {"a relative link out of D", "../outside"},
      {"a link back into D", (fs::canonical(dir.path()) / "D/real").string()},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      fs::remove_all(dest);
      fs::create_directories(dest + "/real");

      std::string text;
      {
        // As fast as it can until the extraction ends: D/sub moved aside inside D, a link put in
        // its place (which the next turn moves aside in its turn).
        std::jthread swapper([&](std::stop_token stop) {
          const std::string sub = dest + "/sub";
          for (int n = 0; !stop.stop_requested(); ++n) {
            ::rename(sub.c_str(), (sub + ".old-" + std::to_string(n)).c_str());
            ::symlink(c.target.c_str(), sub.c_str());
          }
        });
        text = failure_text(
            [&] { jobs::extract({dir / "many.zip", dest, std::nullopt, std::nullopt}); });
      }

      EXPECT_EQ(count_below(outside), 0u);
      EXPECT_EQ(folder_names(dir.path().string()),
                (std::vector<std::string>{"D", "many.zip", "outside"}));
      EXPECT_THAT(text, AnyOf(Eq(""), Eq("Unsafe path found inside archive; extraction stopped."),
                              StartsWith(dest + "/")));
      if (text.empty()) {
        EXPECT_EQ(count_below(dest, true), static_cast<std::size_t>(entry_count));
      }
    }
  }
}

}  // namespace
}  // namespace ombrix::testing
