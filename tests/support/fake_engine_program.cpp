// A stand-in for 7-Zip or WinRAR in the tests, the same on every platform. A copy of it at NAME
// does what NAME.script says (what it prints on each output, how it ends), and records every call:
// its arguments in NAME.args, what it read on its standard input in NAME.stdin, its working
// folder and the value of OMBRIX_PROBE in NAME.env.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file_system.h"
#include "base/paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/win32.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The arguments as UTF-8: on Windows from the wide command line, whatever the code page.
std::vector<std::string> arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(ombrix::narrowed(wide[i]));
  LocalFree(wide);
  (void)argc;
  return words;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

// Where a written file goes: below the folder the engine extracts into, or, for an empty name,
// at the archive an "a" command creates.
std::string written_path(const std::vector<std::string>& words, const std::string& name) {
  if (name.empty()) {
    for (std::size_t i = 1; i < words.size(); ++i)
      if (!words[i].starts_with("-")) return words[i];
    return "";
  }
  for (const std::string& word : words)
    if (word.starts_with("-o") && word != "-o+") return ombrix::join_path(word.substr(2), name);
  std::string folder = words.empty() ? "" : words.back();
  return folder + name;  // WinRAR's folder ends with its separator
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // What the tests name the engine: its program file without Windows' ".exe".
  std::string self = ombrix::program_file();
  if (self.ends_with(".exe")) self.resize(self.size() - 4);
  const std::vector<std::string> words = arguments(argc, argv);
  // Every record is a list of fields, each ended by a NUL: empty fields and line breaks stay.
  auto record = [&](const char* suffix) {
    return std::ofstream(ombrix::filesystem_path(self + suffix), std::ios::binary | std::ios::app);
  };
  {
    auto calls = record(".args");
    calls << words.size() << '\0';
    for (const std::string& word : words) calls << word << '\0';
  }
  {
    const char* probe = std::getenv("OMBRIX_PROBE");
    record(".env") << ombrix::utf8_path(std::filesystem::current_path()) << '\0'
                   << (probe != nullptr ? probe : "") << '\0';
  }
  std::ifstream script(ombrix::filesystem_path(self + ".script"));
  int exit_code = 0;
  int signal_number = 0;
  int reads_input = 1;
  std::string out_hex;
  std::string err_hex;
  std::size_t run_count = 0;
  script >> exit_code >> signal_number >> reads_input >> out_hex >> err_hex >> run_count;
  if (reads_input != 0) {
    const std::string input{std::istreambuf_iterator<char>(std::cin.rdbuf()),
                            std::istreambuf_iterator<char>()};
    record(".stdin") << input;
  }
  const std::string out = from_hex(out_hex.substr(1));  // each begins with ":" so none is empty
  const std::string err = from_hex(err_hex.substr(1));
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  for (std::size_t i = 0; i < run_count; ++i) {
    int stream = 1;
    std::size_t count = 0;
    int byte = 0;
    script >> stream >> count >> byte;
    const std::string bytes(count, static_cast<char>(byte));
    std::FILE* to = stream == 2 ? stderr : stdout;
    std::fwrite(bytes.data(), 1, bytes.size(), to);
    std::fflush(to);  // each run reaches its pipe before the next begins
  }
  std::size_t write_count = 0;
  script >> write_count;
  for (std::size_t i = 0; i < write_count; ++i) {
    std::string name_hex;
    std::string content_hex;
    script >> name_hex >> content_hex;
    const std::string path = written_path(words, from_hex(name_hex.substr(1)));
    std::filesystem::create_directories(ombrix::filesystem_path(path).parent_path());
    std::ofstream(ombrix::filesystem_path(path), std::ios::binary) << from_hex(content_hex.substr(1));
  }
  int wait_ms = 0;
  script >> wait_ms;
  std::fflush(nullptr);
  if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
#ifndef _WIN32
  if (signal_number != 0) kill(getpid(), signal_number);
#endif
  return exit_code;
}
