// ombrix-cli killed with SIGKILL while it writes: no clean-up code runs, so only a file that
// has no name until it is complete keeps the older file whole and the folder free of leftovers.
// Ctrl-C (SIGINT) cancels instead: the same guarantees, and the exit code 130.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/archive/creation_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

extern char** environ;

namespace ombrix::testing {
namespace {

using Names = std::vector<std::string>;

constexpr std::size_t large = 200 << 20;
constexpr std::size_t chunk = 1 << 20;

// Hands `size` bytes that no compressor shrinks to `sink`, a chunk at a time; an xorshift
// generator makes 200 MB in a fraction of a second.
void noise(std::size_t size, const std::function<void(const char*, std::size_t)>& sink) {
  std::vector<std::uint64_t> words(chunk / sizeof(std::uint64_t));
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t done = 0; done < size; done += chunk) {
    for (std::uint64_t& word : words) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    sink(reinterpret_cast<const char*>(words.data()), std::min(chunk, size - done));
  }
}

void write_noise(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  noise(size, [&](const char* bytes, std::size_t n) { out.write(bytes, static_cast<long>(n)); });
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A gzip file of `size` bytes of noise, in stored blocks: as quick to make as to copy, and
// still a stream whose size is known only at its end.
void write_gzip_noise(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  z_stream stream{};
  if (deflateInit2(&stream, Z_NO_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::vector<unsigned char> packed(deflateBound(&stream, chunk));
  auto deflate_into_file = [&](const char* bytes, std::size_t n, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream.avail_in = static_cast<uInt>(n);
    do {
      stream.next_out = packed.data();
      stream.avail_out = static_cast<uInt>(packed.size());
      deflate(&stream, flush);
      out.write(reinterpret_cast<const char*>(packed.data()),
                static_cast<long>(packed.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  noise(size, [&](const char* bytes, std::size_t n) { deflate_into_file(bytes, n, Z_NO_FLUSH); });
  deflate_into_file(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Starts ombrix-cli with `arguments`, its outputs thrown away.
pid_t start_cli(const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {OMBRIX_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int started = posix_spawn(&child, OMBRIX_CLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) throw std::runtime_error("cannot start ombrix-cli");
  return child;
}

// Sends `signal` to `pid` as soon as it has a file open in `folder` that already holds data
// (the output, being written) and reaps it. "" when it was killed so by SIGKILL, or ended with
// the exit code 130 of a cancel after SIGINT; else what happened.
std::string signal_while_writing_in(pid_t pid, const std::string& folder, int signal) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string prefix = folder + "/";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return "ombrix-cli ended before it was seen writing";
    if (DIR* listing = opendir(fds.c_str())) {
      while (const dirent* item = readdir(listing)) {
        const std::string fd = fds + "/" + item->d_name;
        char target[4096];
        const ssize_t length = readlink(fd.c_str(), target, sizeof target);
        struct stat info {};
        // An unnamed file shows as "FOLDER/#INODE (deleted)"; stat() reaches it all the same.
        if (length > 0 &&
            std::string(target, static_cast<std::size_t>(length)).starts_with(prefix) &&
            stat(fd.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
          writing = true;
      }
      closedir(listing);
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, signal);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "ombrix-cli could not be reaped";
  if (!writing) return "ombrix-cli was not seen writing in 30 seconds";
  if (signal == SIGKILL && (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL))
    return "ombrix-cli ended by itself before it was killed";
  if (signal == SIGINT && (!WIFEXITED(status) || WEXITSTATUS(status) != 130))
    return "ombrix-cli did not end as cancelled";
  return "";
}

TEST(KilledCli, MidWriteKillOrCtrlCLeavesTheOlderFileAndNothingElse) {
  struct Case {
    const char* what;
    std::string output;  // the file in out/ that the command writes
    // Writes the input in `root` and the older output; the command's arguments.
    std::function<std::vector<std::string>(const std::string& root)> make;
  };
  const std::vector<Case> cases = {
      {"create-zip", "old.zip",
       [](const std::string& root) {
         write_noise(root + "/big.bin", large);
         write_zip(root + "/out/old.zip", {{"older.txt", "an older archive"}});
         return std::vector<std::string>{"create-zip", root + "/out/old.zip", root + "/big.bin"};
       }},
      {"extract", "big.bin",
       [](const std::string& root) {
         write_gzip_noise(root + "/big.bin.gz", large);
         write_file(root + "/out/big.bin", "the big.bin of an earlier extraction");
         return std::vector<std::string>{"extract", root + "/big.bin.gz", root + "/out"};
       }},
  };
  for (const Case& c : cases) {
    for (const int signal : {SIGKILL, SIGINT}) {
      SCOPED_TRACE(std::string(c.what) + (signal == SIGINT ? " interrupted" : " killed"));
      TempDir dir;
      const std::string root = dir.path().string();
      std::filesystem::create_directory(root + "/out");
      const std::vector<std::string> arguments = c.make(root);
      const std::string output = root + "/out/" + c.output;
      const std::string older = read_file(output);

      EXPECT_EQ(signal_while_writing_in(start_cli(arguments), root + "/out", signal), "");

      const std::string now = read_file(output);
      EXPECT_TRUE(now == older) << "the older file was replaced by " << now.size() << " bytes";
      EXPECT_EQ(folder_names(root + "/out"), Names{c.output});
    }
  }
}

}  // namespace
}  // namespace ombrix::testing
