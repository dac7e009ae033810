#include "tests/support/fake_engine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/platform.h"
#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

std::string to_hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex = ":";  // never empty, so the script reads as four words
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

}  // namespace

std::string program_path(const std::string& path) {
  return this_platform == Platform::windows ? path + ".exe" : path;
}

void write_fake_engine(const std::string& path, const FakeEngineScript& script) {
  std::filesystem::copy_file(OMBRIX_FAKE_ENGINE_PATH, program_path(path),
                             std::filesystem::copy_options::overwrite_existing);
  write_file(path + ".script", std::to_string(script.exit_code) + " " +
                                   std::to_string(script.signal) + " " + to_hex(script.out) +
                                   " " + to_hex(script.err) + "\n");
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

namespace {

// Sets or, with no value, removes an environment variable; on Windows for the process's children
// too, which get the system's copy.
void put_environment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) {
    had_value_ = true;
    old_value_ = old;
  }
  put_environment(name_, value);
}

ScopedEnv::~ScopedEnv() {
  put_environment(name_, had_value_ ? std::optional<std::string>(old_value_) : std::nullopt);
}

}  // namespace ombrix::testing
