// A stand-in for 7-Zip or WinRAR in the tests, the same on every platform. A copy of it at NAME
// does what NAME.script says (what it prints on each output, how it ends), and records every call:
// its arguments in NAME.args, what it read on its standard input in NAME.stdin.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_system.h"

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
  {
    // The count, then each argument, each ended by a NUL: empty arguments and line breaks stay.
    std::ofstream calls(self + ".args", std::ios::binary | std::ios::app);
    calls << words.size() << '\0';
    for (const std::string& word : words) calls << word << '\0';
  }
  {
    const std::string input{std::istreambuf_iterator<char>(std::cin.rdbuf()),
                            std::istreambuf_iterator<char>()};
    std::ofstream(self + ".stdin", std::ios::binary | std::ios::app) << input;
  }
  std::ifstream script(self + ".script");
  int exit_code = 0;
  int signal_number = 0;
  std::string out_hex;
  std::string err_hex;
  script >> exit_code >> signal_number >> out_hex >> err_hex;
  const std::string out = from_hex(out_hex.substr(1));  // each begins with ":" so none is empty
  const std::string err = from_hex(err_hex.substr(1));
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(nullptr);
#ifndef _WIN32
  if (signal_number != 0) kill(getpid(), signal_number);
#endif
  return exit_code;
}
