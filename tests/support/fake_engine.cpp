#include "tests/support/fake_engine.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

// Single-quotes `s` for sh; the bytes pass through unchanged, invalid UTF-8 included.
std::string sh_quote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace

void write_fake_engine(const std::string& path, const FakeEngineScript& script) {
  // Each call is recorded as its argument count and then its arguments, every field ended by a
  // NUL, so empty arguments and arguments holding line breaks survive.
  std::string body = "#!/bin/sh\n";
  body += "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >> " +
          sh_quote(path + ".args") + "\n";
  // What the engine finds on its standard input, line by line, every call's after the one
  // before; with shell built-ins only, as the tests' search path may hold nothing else.
  body += "while IFS= read -r line; do printf '%s\\n' \"$line\"; done >> " +
          sh_quote(path + ".stdin") + "\n";
  body += "printf '%s' " + sh_quote(script.out) + "\n";
  body += "printf '%s' " + sh_quote(script.err) + " >&2\n";
  if (script.signal != 0) body += "kill -" + std::to_string(script.signal) + " $$\n";
  body += "exit " + std::to_string(script.exit_code) + "\n";
  write_file(path, body);
  chmod(path.c_str(), 0755);
}

std::string recorded_input(const std::string& path) {
  return std::filesystem::exists(path + ".stdin") ? read_file(path + ".stdin") : "";
}

std::vector<std::vector<std::string>> recorded_calls(const std::string& path) {
  std::vector<std::vector<std::string>> calls;
  if (!std::filesystem::exists(path + ".args")) return calls;
  std::string data = read_file(path + ".args");
  std::size_t pos = 0;
  auto next_field = [&] {
    std::size_t end = data.find('\0', pos);
    std::string field = data.substr(pos, end - pos);
    pos = end + 1;
    return field;
  };
  while (pos < data.size()) {
    std::size_t count = std::stoul(next_field());
    std::vector<std::string> call;
    for (std::size_t i = 0; i < count; ++i) call.push_back(next_field());
    calls.push_back(std::move(call));
  }
  return calls;
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    had_value_ = true;
    old_value_ = old;
  }
  setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_value_)
    setenv(name_.c_str(), old_value_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace ombrix::testing
