// A real disk that fills up: a 1 MiB tmpfs. A job that runs out of room fails with the system's
// text, leaves what stood at its destination as it was and gives back every block it took.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "archive/byte_size_text.h"
#include "archive/jobs.h"
#include "tests/archive/creation_fixtures.h"
#include "tests/archive/tar_fixture.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace ombrix::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A 1 MiB tmpfs mounted on an empty folder, unmounted when it goes.
class SmallDisk {
 public:
  // Creates the folder first because mount needs an existing mount point, then asks for a tmpfs
  // capped at one megabyte; errno is read straight after the call, before anything can overwrite
  // it, and its text is kept so SetUp can give it as the reason for skipping.
  explicit SmallDisk(const std::string& folder) : folder_(folder) {
    fs::create_directory(folder_);
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
      refusal_ = std::strerror(errno);
  }
  ~SmallDisk() {
    // Unmounts only what was mounted; MNT_DETACH takes the mount away even when something still
    // holds a file open on it, so the folder below can be removed.
    if (!refusal_) umount2(folder_.c_str(), MNT_DETACH);
  }
  // Copying is deleted because every copy's destructor would unmount the same folder.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why it could not be mounted, when it could not.
  const std::optional<std::string>& refusal() const { return refusal_; }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
  // Empty while the tmpfs is mounted; holds the system's text once mounting failed.
  std::optional<std::string> refusal_;
};

std::uint64_t free_bytes(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) throw std::runtime_error("statvfs " + folder);
  // Space an unprivileged writer may still use: available blocks times the fragment size, so 256
  // free blocks of 4096 bytes give 1048576; a failing statvfs throws rather than returning a size
  // the checks would trust.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// The test folder holds the inputs; its folder "disk" is the small disk.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.emplace(dir_ / "disk");
    // Tests run only when the mount succeeded, since they need a disk that really fills.
    if (disk_->refusal())
      GTEST_SKIP() << "a 1 MiB tmpfs could not be mounted (" << *disk_->refusal()
                   << "); mounting needs root";
  }

  std::string in(const std::string& name) const { return dir_ / name; }
  std::string on_disk(const std::string& name) const { return disk_->path() + "/" + name; }

  TempDir dir_;
  std::optional<SmallDisk> disk_;  // after dir_: unmounted before the folder is removed
};

TEST_F(FullDisk, AStreamWithNoDeclaredSizeFailsAndLeavesTheOlderFile) {
  // Four megabytes of incompressible data, four times the disk, and no size the job can check
  // beforehand, so the failure has to come from a write.
  write_compressed(in("big.bin.gz"), incompressible(4 << 20), TarCompression::gzip);
  const std::string older = "the big.bin of an earlier extraction";
  write_file(on_disk("big.bin"), older);
  // Measured after the older file is in place, so the last check shows that the failed job gave
  // back every block it took.
  const std::uint64_t free = free_bytes(disk_->path());

  EXPECT_EQ(failure_text([&] {
              jobs::extract({in("big.bin.gz"), disk_->path(), std::nullopt, std::nullopt});
            }),
            on_disk("big.bin") + ": No space left on device");
  const std::string now = read_file(on_disk("big.bin"));
  EXPECT_TRUE(now == older) << "the older file was replaced by " << now.size() << " bytes";
  // Only the older file remains: no partial file is left beside it.
  EXPECT_EQ(folder_names(disk_->path()), Names{"big.bin"});
  EXPECT_EQ(free_bytes(disk_->path()), free);
}

TEST_F(FullDisk, AnArchiveDeclaringMoreThanTheFreeSpaceWritesNothing) {
  // Each member alone would fit: what counts is their sum, 1.2 MB.
  const std::string part(600 << 10, 'a');
  write_zip(in("a.zip"), {{"one.bin", part}, {"two.bin", part}});
  write_tar(in("a.tar"), {{"one.bin", part}, {"two.bin", part}}, TarCompression::none);
  write_file(on_disk("kept.txt"), "kept");
  const std::string dest = on_disk("out");
  // Both archives target the same missing folder; because the first writes nothing, the second
  // meets the same free space, and the expected text is built from the space free at that moment.
  for (const std::string archive : {"a.zip", "a.tar"}) {
    SCOPED_TRACE(archive);
    const std::string expected = "Not enough free space: extracting needs 1.2 MB, but only " +
                                 byte_size_text(free_bytes(disk_->path())) + " are free in\n" +
                                 dest + "\nNothing was extracted.";
    EXPECT_EQ(failure_text([&] { jobs::extract({in(archive), dest, std::nullopt, std::nullopt}); }),
              expected);
    EXPECT_EQ(folder_names(disk_->path()), Names{"kept.txt"});
  }
}

TEST_F(FullDisk, ACreationThatRunsOutOfRoomLeavesTheOlderArchive) {
  struct Case {
    const char* what;
    std::string name;
    // Puts an earlier archive at the destination, so the check after the failure can show it is
    // left as it was.
    std::function<void(const std::string& path)> make_older;
    std::function<void(const std::string& dest, const std::string& source)> create;
  };
  const std::vector<Case> cases = {
      {"create ZIP", "archive.zip",
       [](const std::string& path) {
         write_zip(path, {{"older.txt", "an older archive"}});
       },
       [](const std::string& dest, const std::string& source) {
         jobs::create_zip(dest, {source}, std::nullopt);
       }},
      {"create TAR.GZ", "archive.tar.gz",
       [](const std::string& path) {
         write_tar(path, {{"older.txt", "an older archive"}}, TarCompression::gzip);
       },
       [](const std::string& dest, const std::string& source) {
         jobs::create_tar_gz(dest, {source});
       }},
  };
  // Three megabytes of incompressible input, so no compression lets either archive fit on the
  // disk.
  write_file(in("big.bin"), incompressible(3 << 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dest = on_disk(c.name);
    c.make_older(dest);
    const std::string older = read_file(dest);
    const std::uint64_t free = free_bytes(disk_->path());

    EXPECT_EQ(failure_text([&] { c.create(dest, in("big.bin")); }),
              dest + ": No space left on device");
    const std::string now = read_file(dest);
    EXPECT_TRUE(now == older) << "the older archive was replaced by " << now.size() << " bytes";
    EXPECT_EQ(folder_names(disk_->path()), Names{c.name});
    EXPECT_EQ(free_bytes(disk_->path()), free);
    // Clears the disk so the next case starts with only its own older archive.
    fs::remove(dest);
  }
}

}  // namespace
}  // namespace ombrix::testing
