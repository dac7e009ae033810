#include <windows.h>

#include <thread>

#include "base/failure.h"
#include "base/win32.h"
#include "engine/child_process.h"

namespace ombrix {
namespace {

// Closes a handle once.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void reset() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

struct Pipe {
  Handle read_end;
  Handle write_end;
};

// Both ends are made uninheritable; the end the child gets is handed over by the handle list
// alone, so a child that another thread starts meanwhile inherits nothing of ours.
Pipe make_pipe(const std::string& executable, DWORD size = 0) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, size))
    throw windows_failure(GetLastError(), executable);
  return {Handle(read_end), Handle(write_end)};
}

void make_inheritable(HANDLE handle, const std::string& executable) {
  if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    throw windows_failure(GetLastError(), executable);
}

// One argument as the Microsoft C runtime splits a command line: quoted when it holds blanks,
// tabs or quotes (or is empty), with a quote escaped and the backslashes before a quote doubled.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');  // they stand before the closing quote
  line += L'"';
}

// How often the waiting thread looks whether its job was cancelled.
constexpr DWORD watch_milliseconds = 100;

void read_to_end(HANDLE pipe, std::string& sink) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
}

// The attribute list that names the only handles the child inherits.
class InheritedHandles {
 public:
  InheritedHandles(HANDLE* handles, std::size_t count, const std::string& executable) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                   count * sizeof(HANDLE), nullptr, nullptr))
      throw windows_failure(GetLastError(), executable);
  }
  ~InheritedHandles() { DeleteProcThreadAttributeList(list_); }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::string storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

ChildOutcome run_child(const std::string& executable, const std::vector<std::string>& arguments,
                       std::string_view input, const JobControl& control) {
  // Standard input: NUL, or a pipe that already holds the input and is then closed.
  Handle in_read;
  if (input.empty()) {
    in_read = Handle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (in_read.get() == nullptr) throw windows_failure(GetLastError(), executable);
  } else {
    // Room for all of it: it is written before the child starts to read.
    Pipe in_pipe = make_pipe(executable, static_cast<DWORD>(input.size()));
    DWORD written = 0;
    if (!WriteFile(in_pipe.write_end.get(), input.data(), static_cast<DWORD>(input.size()),
                   &written, nullptr))
      throw windows_failure(GetLastError(), executable);
    in_read = std::move(in_pipe.read_end);
  }
  Pipe out_pipe = make_pipe(executable);
  Pipe err_pipe = make_pipe(executable);
  HANDLE inherited[3] = {in_read.get(), out_pipe.write_end.get(), err_pipe.write_end.get()};
  for (HANDLE handle : inherited) make_inheritable(handle, executable);
  const InheritedHandles handle_list(inherited, 3, executable);

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited[0];
  startup.StartupInfo.hStdOutput = inherited[1];
  startup.StartupInfo.hStdError = inherited[2];
  startup.lpAttributeList = handle_list.get();

  const std::wstring program = widened(executable);
  std::wstring command_line;
  append_quoted(command_line, program);
  for (const std::string& argument : arguments) append_quoted(command_line, widened(argument));

  // A folder cannot be started; Windows says so, but Wine answers with an unrelated error.
  if (const DWORD attributes = GetFileAttributesW(program.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    throw windows_failure(ERROR_ACCESS_DENIED, executable);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup.StartupInfo, &process))
    throw windows_failure(GetLastError(), executable);
  const Handle process_handle(process.hProcess);
  CloseHandle(process.hThread);
  // Only the child may hold the write ends, or the reads would never reach the end.
  in_read.reset();
  out_pipe.write_end.reset();
  err_pipe.write_end.reset();

  ChildOutcome outcome;
  // Both pipes are read together, each on a thread of its own, so neither can stall the child;
  // meanwhile this thread watches for a cancel. A console program without a console has no
  // gentler end than TerminateProcess; its pipes then close and the readers finish.
  std::thread output_reader([&] { read_to_end(out_pipe.read_end.get(), outcome.out); });
  std::thread error_reader([&] { read_to_end(err_pipe.read_end.get(), outcome.err); });
  bool terminated = false;
  while (WaitForSingleObject(process_handle.get(), watch_milliseconds) == WAIT_TIMEOUT) {
    // Asked again until it takes: a process still starting up can refuse to be ended.
    if (control.cancelled() && !terminated)
      terminated = TerminateProcess(process_handle.get(), 1) != 0;
  }
  output_reader.join();
  error_reader.join();
  control.check();
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process_handle.get(), &exit_code))
    throw windows_failure(GetLastError(), executable);
  outcome.exit_code = exit_code;
  return outcome;
}

}  // namespace ombrix
