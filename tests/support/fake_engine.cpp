/*
 * Test-side half of the fake engine: write_fake_engine copies the program at
 * OMBRIX_FAKE_ENGINE_PATH and writes the script it reads on start, and the recorded_* functions
 * read back the NUL-ended records that program appends on each run. The script is one line of
 * words separated by spaces, with byte strings hex-encoded so spaces and line breaks in them
 * cannot split a word. hidden_names_shown makes staged names comparable, and ScopedEnv sets an
 * environment variable and restores its earlier value, or its absence, when destroyed.
 */
#include "tests/support/fake_engine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/paths.h"
#include "base/platform.h"
#include "tests/support/files.h"

namespace ombrix::testing {
namespace {

std::string to_hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex = ":";  // never empty, so the script reads as four words
  for (const char c : bytes) {
    // Each byte gives two lowercase digits, high half first, so "AB" (0x41 0x42) encodes as
    // ":4142".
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
  std::filesystem::copy_file(OMBRIX_FAKE_ENGINE_PATH, filesystem_path(program_path(path)),
                             std::filesystem::copy_options::overwrite_existing);
  // The word order must match the reads in the fake engine program: exit code, signal, input flag,
  // out, err, run count, then the runs, writes and wait.
  std::string line = std::to_string(script.exit_code) + " " + std::to_string(script.signal) + " " +
                     (script.reads_input ? "1 " : "0 ") + to_hex(script.out) + " " +
                     to_hex(script.err) + " " + std::to_string(script.runs.size());
  // The byte is cast to unsigned char so a char with its high bit set is written as 128 to 255,
  // not as a negative number.
  for (const OutputRun& run : script.runs)
    line += " " + std::to_string(run.stream) + " " + std::to_string(run.count) + " " +
            std::to_string(static_cast<unsigned char>(run.byte));
  line += " " + std::to_string(script.writes.size());
  for (const WrittenFile& file : script.writes)
    line += " " + to_hex(file.name) + " " + to_hex(file.content);
  line += " " + std::to_string(script.wait_ms);
  // The script sits at `path` without ".exe", where the program, which strips ".exe" from its own
  // name, looks for it.
  write_file(path + ".script", line + "\n");
}

std::vector<std::string> hidden_names_shown(std::vector<std::string> args) {
  auto replace = [](std::string& arg, const std::string& prefix, const std::string& shown) {
    const std::size_t at = arg.find(prefix);
    if (at == std::string::npos) return false;
    // The digits after the prefix are the random part: ".ombrix-extracting-123/x" becomes
    // "<staging>/x".
    std::size_t end = at + prefix.size();
    while (end < arg.size() && arg[end] >= '0' && arg[end] <= '9') ++end;
    arg.replace(at, end - at, shown);
    return true;
  };
  for (std::string& arg : args)
    if (!replace(arg, ".ombrix-extracting-", "<staging>")) replace(arg, ".ombrix-", "<staged>");
  return args;
}

std::string recorded_input(const std::string& path) {
  const std::string record = path + ".stdin";
  // An engine that never read its input, or never ran, leaves no record, which reads as empty.
  return std::filesystem::exists(filesystem_path(record)) ? read_file(record) : "";
}

namespace {

// The fields of a record file, each ended by a NUL.
std::vector<std::string> recorded_fields(const std::string& file) {
  std::vector<std::string> fields;
  if (!std::filesystem::exists(filesystem_path(file))) return fields;
  const std::string data = read_file(file);
  for (std::size_t pos = 0; pos < data.size();) {
    const std::size_t end = data.find('\0', pos);
    fields.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

}  // namespace

std::vector<std::vector<std::string>> recorded_calls(const std::string& path) {
  std::vector<std::vector<std::string>> calls;
  const std::vector<std::string> fields = recorded_fields(path + ".args");
  for (std::size_t at = 0; at < fields.size();) {
    // Each call is stored as its argument count followed by that many arguments, so the fields
    // "2", "x", "y", "0" give the calls {x, y} and {}.
    const std::size_t count = std::stoul(fields[at++]);
    calls.emplace_back(fields.begin() + at, fields.begin() + at + count);
    at += count;
  }
  return calls;
}

std::vector<std::pair<std::string, std::string>> recorded_environments(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> environments;
  const std::vector<std::string> fields = recorded_fields(path + ".env");
  // Fields come in pairs, working folder then OMBRIX_PROBE value; an unpaired last field is
  // ignored.
  for (std::size_t at = 0; at + 1 < fields.size(); at += 2)
    environments.emplace_back(fields[at], fields[at + 1]);
  return environments;
}

namespace {

// Sets or, with no value, removes an environment variable; on Windows for the process's children
// too, which get the system's copy.
void put_environment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // _putenv_s with an empty value removes the variable, so one call covers both setting and
  // removing.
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
  // Remembers whether the variable existed, so the destructor removes it instead of leaving it set
  // when it was absent before.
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
