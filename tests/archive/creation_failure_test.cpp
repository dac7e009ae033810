// What a failed creation leaves: the failure's text, the destination as it was, and no
// temporary file. Also the one difference between the writers: an unlistable folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "archive/jobs.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix::testing {
namespace {

using Names = std::vector<std::string>;
using Job = std::function<std::string(const std::string& dest, const std::string& source)>;

// One archive writer under test; walks_the_source marks folder compression, which gets no failure
// from a source that is not a folder.
struct Writer {
  const char* name;
  Job create;
  bool walks_the_source = false;  // a source that is no folder is walked and gives nothing
};

// Built once on first use and shared by both parameterised loops below.
const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"create ZIP",
       [](const std::string& dest, const std::string& source) {
         return jobs::create_zip(dest, {source}, std::nullopt);
       }},
      {"folder compression",
       [](const std::string& dest, const std::string& source) {
         return jobs::compress_folder(source, dest);
       },
       true},
      {"create TAR.GZ",
       [](const std::string& dest, const std::string& source) {
         return jobs::create_tar_gz(dest, {source});
       }},
  };
  return all;
}

// Lets the unprivileged user of as_unprivileged_user() write in `folder`.
void open_to_everyone(const std::string& folder) {
  // perms::all sets every read, write and execute bit, so the user taken on by
  // as_unprivileged_user can enter the folder and create files there.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
}

// Every writer meets every case. Before each run the destination folder's names and the old
// destination content are saved, and afterwards both must be unchanged, so a failed job may
// neither overwrite the destination nor leave a staging file.
TEST(CreationFailures, LeaveTheDestinationAsItWasAndNoTemporaryFile) {
  struct Case {
    const char* what;
    // Makes the case below `root`; gives the destination and the source.
    std::function<std::pair<std::string, std::string>(const std::string& root)> make;
    // The failure's text, from the destination and the source.
    std::function<std::string(const std::string& dest, const std::string& source)> text;
    // False only for the vanished source, which folder compression walks instead of reading and so
    // does not fail on.
    bool fails_folder_compression = true;
  };
  std::vector<Case> cases = {
      {"a source that vanished",
       [](const std::string& root) {
         write_file(root + "/out/archive", "what stood here before");
         open_to_everyone(root + "/out");
         return std::pair(root + "/out/archive", root + "/gone");
       },
       [](const std::string&, const std::string& source) {
         return native(source) + ": No such file or directory";  // named in its absolute form
       },
       false},
      {"a destination folder that does not exist",
       [](const std::string& root) {
         // Nothing is made at the destination's folder, so only the failure text is checked for
         // this case.
         make_photos(root + "/in");
         return std::pair(root + "/missing/archive", root + "/in/Photos");
       },
       [](const std::string& dest, const std::string&) {
         return dest + ": " + system_text(ENOENT, windows_error::file_not_found);
       }},
      {"a folder of the destination's name",
       [](const std::string& root) {
         // The destination is a folder with a file inside; the content check is skipped since it
         // is no regular file, but the listing of out must stay the same.
         make_photos(root + "/in");
         write_file(root + "/out/archive/kept.txt", "kept");
         open_to_everyone(root + "/out");
         return std::pair(root + "/out/archive", root + "/in/Photos");
       },
       [](const std::string& dest, const std::string&) { return dest + ": Is a directory"; }},
  };
#ifndef _WIN32  // POSIX permissions; Windows' read-only mark keeps no file from a folder
  cases.insert(cases.end(), {
      {"a read-only destination folder",
       [](const std::string& root) {
         make_photos(root + "/in");
         write_file(root + "/out/archive", "what stood here before");
         // Owner and others may list and enter out but not write there, so neither the archive nor
         // a staging file can be created.
         std::filesystem::permissions(root + "/out", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
         return std::pair(root + "/out/archive", root + "/in/Photos");
       },
       [](const std::string& dest, const std::string&) { return dest + ": Permission denied"; }},
      {"an unreadable file in the folder",
       [](const std::string& root) {
         make_photos(root + "/in");
         // A file with no permission bits at all: the job fails naming it below the source folder.
         write_file(root + "/in/Photos/2024/secret.jpg", "secret");
         std::filesystem::permissions(root + "/in/Photos/2024/secret.jpg",
                                      std::filesystem::perms::none);
         write_file(root + "/out/archive", "what stood here before");
         open_to_everyone(root + "/out");
         return std::pair(root + "/out/archive", root + "/in/Photos");
       },
       [](const std::string&, const std::string& source) {
         return source + "/2024/secret.jpg: Permission denied";
       }},
  });
#endif
  for (const Writer& writer : writers()) {
    for (const Case& c : cases) {
      if (writer.walks_the_source && !c.fails_folder_compression) continue;
      // A fresh root for each run, so no case sees another's leftovers.
      TempDir dir;
      // Made open before the case builds its files, so the unprivileged user can reach everything
      // below it.
      open_to_everyone(dir.path().string());
      const auto [dest, source] = c.make(dir.path().string());
      const std::string folder = std::filesystem::path(dest).parent_path().string();
      const bool folder_exists = std::filesystem::exists(folder);
      const Names before = folder_exists ? folder_names(folder) : Names{};
      const std::string old = std::filesystem::is_regular_file(dest) ? read_file(dest) : "";

      std::string text;
      // As root the permission cases would pass; the job runs as the unprivileged user while the
      // setup above ran with full rights.
      as_unprivileged_user([&] { text = failure_text([&] { writer.create(dest, source); }); });

      EXPECT_EQ(text, c.text(dest, source)) << writer.name << ": " << c.what;
      // Only checked when the folder existed before, since listing a missing folder throws.
      if (folder_exists) {
        EXPECT_EQ(folder_names(folder), before) << writer.name << ": " << c.what;
      }
      if (std::filesystem::is_regular_file(dest)) {
        EXPECT_EQ(read_file(dest), old) << writer.name << ": " << c.what;
      }
    }
  }
}

#ifndef _WIN32  // POSIX permissions: Windows lists and reads these folders all the same
// Both ZIP jobs store what they can and leave the unlistable subfolder out entirely, while the
// TAR.GZ job fails naming it and creates no archive. Only folder compression stores the empty
// folder as its own entry.
TEST(CreationFailures, AnUnlistableFolderIsPassedOverInZipButFailsTarGz) {
  TempDir dir;
  open_to_everyone(dir.path().string());
  make_photos(dir / "in");
  write_file(dir / "in/Photos/Locked/hidden.jpg", "hidden");
  std::filesystem::permissions(dir / "in/Photos/Locked", std::filesystem::perms::none);
  const std::string source = dir / "in/Photos";

  std::string zip_text, folder_text, tar_text;
  as_unprivileged_user([&] {
    zip_text = failure_text([&] { jobs::create_zip(dir / "out.zip", {source}, std::nullopt); });
    folder_text = failure_text([&] { jobs::compress_folder(source, dir / "Photos.zip"); });
    tar_text = failure_text([&] { jobs::create_tar_gz(dir / "out.tar.gz", {source}); });
  });

  EXPECT_EQ(zip_text, "");
  EXPECT_EQ(zip_names(dir / "out.zip"), (Names{"Photos/x.jpg", "Photos/2024/y.jpg"}));
  EXPECT_EQ(folder_text, "");
  // The unlistable folder is no empty folder either: it has no entry.
  EXPECT_EQ(zip_names(dir / "Photos.zip"),
            (Names{"Photos/x.jpg", "Photos/2024/y.jpg", "Photos/Empty/"}));
  EXPECT_EQ(tar_text, source + "/Locked: Permission denied");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tar.gz"));
}

// Only subfolders are passed over: when the chosen folder itself cannot be listed, nothing of
// it could be stored, and an empty archive reported as a success would hide that.
TEST(CreationFailures, AnUnlistableChosenFolderFailsBothZipJobs) {
  // The chosen folder itself is unlistable here, so both ZIP jobs fail with its path and create no
  // archive.
  TempDir dir;
  open_to_everyone(dir.path().string());
  make_photos(dir / "in");
  std::filesystem::permissions(dir / "in/Photos", std::filesystem::perms::none);
  const std::string source = dir / "in/Photos";

  std::string zip_text, folder_text;
  as_unprivileged_user([&] {
    zip_text = failure_text([&] { jobs::create_zip(dir / "out.zip", {source}, std::nullopt); });
    folder_text = failure_text([&] { jobs::compress_folder(source, dir / "Photos.zip"); });
  });
  EXPECT_EQ(zip_text, source + ": Permission denied");
  EXPECT_EQ(folder_text, source + ": Permission denied");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Photos.zip"));
}
#endif

#ifndef _WIN32  // symbolic links as POSIX systems make them
// The ZIP job follows the link, finds no target and fails naming the link; the TAR.GZ job stores
// the link itself as a member.
TEST(CreationFailures, ADanglingLinkFailsZipButIsAMemberOfTarGz) {
  TempDir dir;
  write_file(dir / "in/S/a.txt", "a");
  std::filesystem::create_symlink("nowhere", dir / "in/S/broken");

  EXPECT_EQ(failure_text([&] { jobs::create_zip(dir / "out.zip", {dir / "in/S"}, std::nullopt); }),
            dir / "in/S/broken" + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
  EXPECT_EQ(failure_text([&] { jobs::create_tar_gz(dir / "out.tar.gz", {dir / "in/S"}); }), "");
  EXPECT_EQ(tar_names(dir / "out.tar.gz"), (Names{"S/", "S/a.txt", "S/broken"}));
}
#endif

}  // namespace
}  // namespace ombrix::testing
