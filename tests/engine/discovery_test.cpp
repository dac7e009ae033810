/*
 * Checks how the archive engines are found: candidate paths built from a description of the
 * platform and its folders, the first candidate that is a regular file, the finders and the
 * preference that search the real PATH, and the file-name test for a 7-Zip program. The candidate
 * tests inject a search function through places_with, so they check both the candidates returned
 * and the order in which names were looked up. The finder tests use FindEngineTest, whose PATH is
 * one private folder. Each case empties and refills that folder, so only the programs a case
 * installs can be found.
 */
#include "engine/discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "tests/support/fake_engine.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using Candidates = std::vector<std::string>;

// Places whose program search knows the given names, and records every name it is asked for.
DiscoveryPlaces places_with(Platform platform, std::map<std::string, std::string> on_path,
                            std::vector<std::string>& searched) {
  // The search function copies on_path, so a temporary map may be passed. It captures searched by
  // reference, so the caller's vector must outlive every search made through the returned places.
  DiscoveryPlaces places;
  places.platform = platform;
  places.search_path = [on_path, &searched](const std::string& name) -> std::optional<std::string> {
    searched.push_back(name);
    auto hit = on_path.find(name);
    // A name not in the map is not found, and the candidate builders then leave it out. For
    // example, 7za is absent from the POSIX list below although it was searched.
    if (hit == on_path.end()) return std::nullopt;
    return hit->second;
  };
  return places;
}

// On POSIX the search results come first, in search order, then the resource folder's 7z and 7za
// whether or not they exist. Checking that a file exists is left to first_existing_file.
TEST(DiscoveryTest, PosixCandidatesSearchEachNameOnceThenTheResourceFolder) {
  std::vector<std::string> searched;
  DiscoveryPlaces places = places_with(
      Platform::posix, {{"7z", "/usr/bin/7z"}, {"7zz", "/opt/7zz"}, {"unrar", "/usr/bin/unrar"}},
      searched);
  places.resource_dir = "/opt/ombrix";
  // Set only to show that POSIX ignores it: no candidate starts with /ignored.
  places.program_files = "/ignored";

  EXPECT_EQ(seven_zip_candidates(places),
            (Candidates{"/usr/bin/7z", "/opt/7zz", "/opt/ombrix/7z", "/opt/ombrix/7za"}));
  // Each name is asked for once, in this order.
  EXPECT_EQ(searched, (std::vector<std::string>{"7z", "7za", "7zz"}));

  // Cleared so the next check sees only the WinRAR lookups.
  searched.clear();
  // For WinRAR on POSIX only the search counts. rar is missing, so unrar alone is listed, and the
  // resource folder adds nothing.
  EXPECT_EQ(winrar_candidates(places), (Candidates{"/usr/bin/unrar"}));
  EXPECT_EQ(searched, (std::vector<std::string>{"rar", "unrar"}));
}

TEST(DiscoveryTest, WindowsSevenZipCandidatesFollowTheTableWithDefaultsForUnsetFolders) {
  struct Case {
    const char* what;
    std::optional<std::string> program_files;
    std::optional<std::string> program_files_x86;
    Candidates expected;
  };
  const std::vector<Case> cases = {
      {"both variables set",
       "D:\\Apps",
       "D:\\Apps32",
       {"C:\\Tools\\7z.exe", "D:\\Apps\\7-Zip\\7z.exe", "D:\\Apps32\\7-Zip\\7z.exe",
        "E:\\Ombrix\\7z.exe", "E:\\Ombrix\\7za.exe"}},
      {"neither set: the defaults",
       std::nullopt,
       std::nullopt,
       {"C:\\Tools\\7z.exe", "C:\\Program Files\\7-Zip\\7z.exe",
        "C:\\Program Files (x86)\\7-Zip\\7z.exe", "E:\\Ombrix\\7z.exe", "E:\\Ombrix\\7za.exe"}},
      {"a trailing backslash is not doubled",
       "D:\\",
       std::nullopt,
       {"C:\\Tools\\7z.exe", "D:\\7-Zip\\7z.exe", "C:\\Program Files (x86)\\7-Zip\\7z.exe",
        "E:\\Ombrix\\7z.exe", "E:\\Ombrix\\7za.exe"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> searched;
    DiscoveryPlaces places =
        places_with(Platform::windows, {{"7z.exe", "C:\\Tools\\7z.exe"}}, searched);
    places.program_files = c.program_files;
    places.program_files_x86 = c.program_files_x86;
    places.resource_dir = "E:\\Ombrix";
    EXPECT_EQ(seven_zip_candidates(places), c.expected) << c.what;
    // On Windows only 7z.exe and 7za.exe are searched, never a 7zz name. 7za.exe is not on the
    // fake path, so one search result leads each list.
    EXPECT_EQ(searched, (std::vector<std::string>{"7z.exe", "7za.exe"})) << c.what;
  }
}

TEST(DiscoveryTest, WindowsWinrarCandidatesSearchThreeNamesThenBothProgramFolders) {
  std::vector<std::string> searched;
  DiscoveryPlaces places =
      places_with(Platform::windows,
                  {{"rar.exe", "C:\\Bin\\rar.exe"}, {"unrar.exe", "C:\\Bin\\unrar.exe"}}, searched);
  // program_files is left unset, so its default stands first among the folders, while D:\Old
  // replaces the x86 default. WinRAR.exe is searched but not found, so the two hits lead, and the
  // resource folder adds nothing for WinRAR.
  places.program_files_x86 = "D:\\Old";
  places.resource_dir = "E:\\Ombrix";

  EXPECT_EQ(winrar_candidates(places),
            (Candidates{"C:\\Bin\\rar.exe", "C:\\Bin\\unrar.exe",
                        "C:\\Program Files\\WinRAR\\WinRAR.exe", "D:\\Old\\WinRAR\\WinRAR.exe"}));
  EXPECT_EQ(searched, (std::vector<std::string>{"WinRAR.exe", "rar.exe", "unrar.exe"}));
}

TEST(DiscoveryTest, FirstExistingFileSkipsFoldersAndMissingPathsAndFollowsLinks) {
  TempDir tmp;
  // A folder named like an engine, to show that directories are skipped.
  std::filesystem::create_directories(tmp / "folder/7z");
  testing::write_file(tmp / "files/7za", "engine");

  struct Case {
    Candidates candidates;
    std::optional<std::string> expected;
  };
  std::vector<Case> cases = {
      {{}, std::nullopt},
      {{tmp / "folder/7z", tmp / "files/7za"}, tmp / "files/7za"},
      {{tmp / "folder/7z", tmp / "missing"}, std::nullopt},
  };
#ifndef _WIN32  // symbolic links as POSIX systems make them
  std::filesystem::create_symlink(tmp / "files/7za", tmp / "link-to-file");
  std::filesystem::create_symlink(tmp / "folder/7z", tmp / "link-to-folder");
  // The target gone is never created, so this link dangles.
  std::filesystem::create_symlink(tmp / "gone", tmp / "dangling");
  // The missing, dangling and folder-linked entries are skipped. The link to a file is returned as
  // the link's own path, not as its target.
  cases.push_back(
      {{tmp / "missing", tmp / "dangling", tmp / "link-to-folder", tmp / "link-to-file"},
       tmp / "link-to-file"});
  // The earlier entry wins even when a later one reaches the same file.
  cases.push_back({{tmp / "files/7za", tmp / "link-to-file"}, tmp / "files/7za"});
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(first_existing_file(c.candidates), c.expected)
        << ::testing::PrintToString(c.candidates);
  }
}

// Programs on a search path of their own, so only the engines a case names can be found.
class FindEngineTest : public ::testing::Test {
 protected:
  // The program file of `name` there, as the search finds it.
  std::string at(const std::string& name) const {
    return testing::native(testing::program_path(bin_path_ + "/" + name));
  }
  void install(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // A shell script with mode 0755, so a search that requires an executable regular file
      // accepts it.
      testing::write_file(at(name), "#!/bin/sh\n");
      chmod(at(name).c_str(), 0755);
    }
  }

  // Members initialise in declaration order. tmp_ therefore exists before bin_path_ is built from
  // it, and bin_path_ exists before PATH is pointed at it, so reordering them would read members
  // not yet set.
  TempDir tmp_;
  std::string bin_path_ = tmp_ / "bin";
  std::filesystem::path bin_ = filesystem_path(bin_path_);
  ScopedEnv path_{"PATH", bin_path_};
};

// For 7-Zip the order is 7z, 7za, then 7zz. For WinRAR it is rar before unrar, with WinRAR first
// on Windows. The preference takes the 7-Zip result when there is one, else the WinRAR result.
TEST_F(FindEngineTest, FindersAndThePreferenceTakeTheFirstEngineInOrder) {
  struct Case {
    std::vector<std::string> installed;
    std::optional<std::string> seven_zip;
    std::optional<std::string> winrar;
    std::optional<std::string> preferred;
  };
  // With nothing installed all three are empty. With no 7-Zip, as in the rar and unrar rows, the
  // preference falls back to the WinRAR result.
  std::vector<Case> cases = {
      {{}, std::nullopt, std::nullopt, std::nullopt},
      {{"7z", "7za", "rar", "unrar"}, at("7z"), at("rar"), at("7z")},
      {{"7za", "unrar"}, at("7za"), at("unrar"), at("7za")},
      {{"rar", "unrar"}, std::nullopt, at("rar"), at("rar")},
      {{"unrar"}, std::nullopt, at("unrar"), at("unrar")},
  };
  if (this_platform == Platform::windows) {
    cases.push_back({{"WinRAR", "rar"}, std::nullopt, at("WinRAR"), at("WinRAR")});
  } else {  // the name of current 7-Zip builds
    // 7zz is found only when no earlier name is, so here 7z wins.
    cases.push_back({{"7z", "7za", "7zz", "rar", "unrar"}, at("7z"), at("rar"), at("7z")});
    cases.push_back({{"7za", "7zz"}, at("7za"), std::nullopt, at("7za")});
    cases.push_back({{"7zz"}, at("7zz"), std::nullopt, at("7zz")});
  }
  for (const Case& c : cases) {
    // The folder is emptied and remade for each case, so no program from an earlier case remains.
    std::filesystem::remove_all(bin_);
    std::filesystem::create_directories(bin_);
    install(c.installed);
    const std::string what = ::testing::PrintToString(c.installed);
    EXPECT_EQ(find_7zip(), c.seven_zip) << what;
    EXPECT_EQ(find_winrar(), c.winrar) << what;
    EXPECT_EQ(external_engine(), c.preferred) << what;
  }
}

TEST_F(FindEngineTest, AFolderNamedLikeTheEngineIsNoEngine) {
  // Folders with the engines' names sit on the search path, and neither finder accepts them.
  std::filesystem::create_directories(filesystem_path(at("7z")));
  std::filesystem::create_directories(filesystem_path(at("rar")));
  EXPECT_EQ(find_7zip(), std::nullopt);
  EXPECT_EQ(find_winrar(), std::nullopt);

  install({"7za"});
  EXPECT_EQ(find_7zip(), at("7za")) << "looked up afresh, not remembered";
}

// Only the file name is looked at, and case is ignored. 7Z.EXE counts, while a folder named 7z
// above rar does not, and p7zip fails because 7z must start the name.
TEST(DiscoveryTest, ASevenZipRunIsOneWhoseFileNameBeginsWith7z) {
  struct Case {
    std::string path;
    bool seven_zip;
  };
  const std::vector<Case> cases = {
      {"/usr/bin/7z", true},      {"/usr/bin/7za", true}, {"/usr/bin/7zz", true},
      {"/opt/7Z.EXE", true},      {"7za", true},          {"/usr/bin/rar", false},
      {"/usr/bin/unrar", false},  {"/opt/7z/rar", false}, {"/usr/bin/p7zip", false},
      {"/opt/WinRAR.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_seven_zip(c.path), c.seven_zip) << c.path;
}

}  // namespace
}  // namespace ombrix
