// The read and write loops and the system-call seam that tests use to make them fail.
#include "base/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/file_descriptor.h"
#include "base/file_system.h"
#include "base/system_calls.h"
#include "tests/support/failure_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace ombrix {
namespace {

using testing::failure_text;
using testing::TempDir;

// Disarms whatever fault a test armed, also when it fails half-way.
struct ArmedFault {
  explicit ArmedFault(const sys::Fault& fault) { sys::arm_fault(fault); }
  ~ArmedFault() { sys::disarm_fault(); }
};

// Truncates on open, so each case starts from an empty file; the FileDescriptor takes over the
// returned descriptor.
FileDescriptor new_file(const std::string& path) {
#ifdef _WIN32
  return FileDescriptor(::_open(path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, 0644));
#else
  return FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
#endif
}

// 200000 bytes in two differing halves, so bytes written to or read from the wrong place change
// the comparison.
const std::string kData = std::string(100000, 'a') + std::string(100000, 'b');

TEST(WriteAll, ContinuesAfterShortAndInterruptedWritesAndNamesTheFileOnErrors) {
  TempDir dir;
  const std::string path = dir / "out.bin";
  struct Case {
    sys::Fault fault;
    std::string failure;  // "": the data arrives whole
  };
  // Cases: every write short; the first write interrupted and retried; a short transfer that the
  // test expects to count as progress despite an error being set; a first-call error; and an error
  // on the third and every later call, each error reported as the path plus the system's text.
  const Case cases[] = {
      {{.call = sys::Call::write, .nth = 1, .short_transfer = true, .every_later = true}, ""},
      {{.call = sys::Call::write, .nth = 1, .error = EINTR}, ""},
      {{.call = sys::Call::write, .nth = 2, .error = ENOSPC, .short_transfer = true}, ""},
      {{.call = sys::Call::write, .nth = 1, .error = ENOSPC}, path + ": No space left on device"},
      {{.call = sys::Call::write, .nth = 3, .error = EIO, .every_later = true},
       path + ": Input/output error"},
  };
  for (const Case& c : cases) {
    const FileDescriptor file = new_file(path);
    std::string failure;
    {
      // The fault is disarmed at the end of this block, before read_file checks the result.
      const ArmedFault armed(c.fault);
      // Small writes, so that the third call happens.
      failure = failure_text([&] {
        // Four calls of 50000 bytes cover all 200000.
        for (std::size_t at = 0; at < kData.size(); at += 50000)
          write_all(file.get(), kData.data() + at, 50000, path);
      });
    }
    EXPECT_EQ(failure, c.failure);
    if (c.failure.empty()) {
      EXPECT_EQ(testing::read_file(path), kData);
    }
  }
}

TEST(WriteAllAt, WritesEveryByteAtItsOffsetThroughShortWrites) {
  TempDir dir;
  const std::string path = dir / "out.bin";
  const FileDescriptor file = new_file(path);
  {
    const ArmedFault armed({.call = sys::Call::pwrite, .nth = 1, .short_transfer = true,
                            .every_later = true});
    // kData goes at offset 10 and ten digits at offset 0, so the file must read digits then kData,
    // 200010 bytes, even with every pwrite short.
    write_all_at(file.get(), kData.data(), kData.size(), 10, path);
    write_all_at(file.get(), "0123456789", 10, 0, path);
  }
  EXPECT_EQ(testing::read_file(path), "0123456789" + kData);
  const ArmedFault armed({.call = sys::Call::pwrite, .nth = 1, .error = EIO});
  EXPECT_EQ(failure_text([&] { write_all_at(file.get(), "x", 1, 0, path); }),
            path + ": Input/output error");
}

TEST(ReadAt, ReadsToTheEndOfTheFileThroughShortAndInterruptedReads) {
  TempDir dir;
  const std::string path = dir / "in.bin";
  testing::write_file(path, kData);
  const FileDescriptor file = open_for_reading(path);
  // Ten bytes longer than the file, so reading the whole buffer reaches end of file.
  std::string buffer(kData.size() + 10, '\0');
  {
    const ArmedFault armed({.call = sys::Call::pread, .nth = 1, .error = EINTR});
    // An interrupted first pread is expected to be retried: 100 bytes from offset 5.
    EXPECT_EQ(read_at(file.get(), buffer.data(), 100, 5, path), 100u);
    EXPECT_EQ(buffer.substr(0, 100), kData.substr(5, 100));
  }
  {
    const ArmedFault armed({.call = sys::Call::pread, .nth = 1, .short_transfer = true,
                            .every_later = true});
    // Returns the bytes read, kData.size(), when the file ends before the buffer fills.
    EXPECT_EQ(read_at(file.get(), buffer.data(), buffer.size(), 0, path), kData.size());
    EXPECT_EQ(buffer.substr(0, kData.size()), kData);
    EXPECT_EQ(read_exact_at(file.get(), kData.size() - 3, 3), "bbb");
    // Asking for one byte more than remains gives nullopt instead of a short string.
    EXPECT_EQ(read_exact_at(file.get(), kData.size() - 3, 4), std::nullopt);
  }
  const ArmedFault armed({.call = sys::Call::pread, .nth = 1, .error = EIO});
  EXPECT_EQ(failure_text([&] { read_at(file.get(), buffer.data(), 10, 0, path); }),
            path + ": Input/output error");
}

#ifndef _WIN32  // symbolic links as POSIX systems make them
TEST(ReadLink, GivesTheWholeTargetOfALongLink) {
  TempDir dir;
  // A 701-byte target: 300 x's, a slash and 400 y's.
  const std::string target = std::string(300, 'x') + "/" + std::string(400, 'y');
  std::filesystem::create_symlink(target, dir / "link");
  EXPECT_EQ(read_link(dir / "link"), target);
  EXPECT_EQ(failure_text([&] { read_link(dir / "missing"); }),
            dir / "missing" + ": No such file or directory");
}
#endif

}  // namespace
}  // namespace ombrix
