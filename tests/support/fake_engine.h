#pragma once

#include <string>
#include <vector>

namespace ombrix::testing {

// What a fake engine does when run: it records its arguments, prints the given bytes on its
// two outputs and ends with the given exit code (or kills itself with `signal`, when set).
struct FakeEngineScript {
  std::string out;
  std::string err;
  int exit_code = 0;
  int signal = 0;
};

// Puts a fake engine at program_path(`path`) that behaves as `script` says, appends each
// argument it gets to `path` + ".args" and its standard input to `path` + ".stdin" (one call
// after another).
void write_fake_engine(const std::string& path, const FakeEngineScript& script);

// The program file of the engine named by `path`: `path` itself, with ".exe" on Windows.
std::string program_path(const std::string& path);

// What the fake engine at `path` read on its standard input, all its calls together.
std::string recorded_input(const std::string& path);

// The arguments of every call of the fake engine at `path`, in order: one list per call.
std::vector<std::vector<std::string>> recorded_calls(const std::string& path);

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
