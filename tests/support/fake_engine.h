#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::testing {

// Bytes a fake engine prints: `count` copies of `byte` on standard output (1) or error (2).
struct OutputRun {
  int stream = 1;
  std::size_t count = 0;
  char byte = 0;
};

// A file a fake engine writes: `name` below the folder it extracts into (what follows "-o", or
// WinRAR's last argument, which ends with a separator); an empty name is the archive that an
// "a" command creates (its first argument that is no switch).
struct WrittenFile {
  std::string name;
  std::string content;
};

// What a fake engine does when run: it records its arguments, reads its standard input to the
// end (unless `reads_input` is false), prints the given bytes on its two outputs, then `runs` in
// order, writes `writes`, waits `wait_ms` milliseconds, and ends with the given exit code (or
// kills itself with `signal`, when set; POSIX only).
struct FakeEngineScript {
  std::string out{};
  std::string err{};
  int exit_code = 0;
  int signal = 0;
  bool reads_input = true;
  std::vector<OutputRun> runs{};
  std::vector<WrittenFile> writes{};
  int wait_ms = 0;
};

// Puts a fake engine at program_path(`path`) that behaves as `script` says, appends each
// argument it gets to `path` + ".args", its standard input to `path` + ".stdin", and its working
// folder and the value of OMBRIX_PROBE to `path` + ".env" (one call after another).
void write_fake_engine(const std::string& path, const FakeEngineScript& script);

// The program file of the engine named by `path`: `path` itself, with ".exe" on Windows.
std::string program_path(const std::string& path);

// What the fake engine at `path` read on its standard input, all its calls together.
std::string recorded_input(const std::string& path);

// The arguments of every call of the fake engine at `path`, in order: one list per call.
std::vector<std::vector<std::string>> recorded_calls(const std::string& path);

// The working folder and the value of OMBRIX_PROBE ("" when unset) of every call of the fake
// engine at `path`, in order.
std::vector<std::pair<std::string, std::string>> recorded_environments(const std::string& path);

// The arguments with the random part of the hidden names that extraction and creation give the
// engines replaced, so that they can be compared: ".ombrix-extracting-<digits>" becomes
// "<staging>" and ".ombrix-<digits>-NAME" becomes "<staged>-NAME".
std::vector<std::string> hidden_names_shown(std::vector<std::string> args);

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace ombrix::testing
