#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "base/failure.h"
#include "base/file_descriptor.h"
#include "base/file_io.h"
#include "engine/child_process.h"

extern char** environ;

namespace ombrix {
namespace {

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

void check(int error, const std::string& executable) {
  if (error != 0) throw system_failure(error, executable);
}

// Close-on-exec from the start: a child that another thread starts meanwhile must not inherit
// our write ends, or our reads would wait for that child too.
Pipe make_pipe(const std::string& executable) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw system_failure(errno, executable);
  return {FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

class SpawnFileActions {
 public:
  explicit SpawnFileActions(const std::string& executable) {
    check(posix_spawn_file_actions_init(&actions_), executable);
  }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  explicit SpawnAttributes(const std::string& executable) {
    check(posix_spawnattr_init(&attributes_), executable);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Standard input: /dev/null, or a pipe already holding `input` (`in_fd`, its read end).
pid_t start_child(const std::string& executable, const std::vector<std::string>& arguments,
                  int in_fd, int out_fd, int err_fd) {
  SpawnFileActions actions(executable);
  if (in_fd < 0)
    check(posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
          executable);
  else
    check(posix_spawn_file_actions_adddup2(actions.get(), in_fd, STDIN_FILENO), executable);
  check(posix_spawn_file_actions_adddup2(actions.get(), out_fd, STDOUT_FILENO), executable);
  check(posix_spawn_file_actions_adddup2(actions.get(), err_fd, STDERR_FILENO), executable);

  // The engine starts with no signal blocked and SIGPIPE at its default, whatever the calling
  // thread blocked or the process ignored.
  SpawnAttributes attributes(executable);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  check(posix_spawnattr_setsigmask(attributes.get(), &no_signals), executable);
  check(posix_spawnattr_setsigdefault(attributes.get(), &default_signals), executable);
  check(posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF),
        executable);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  check(
      posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), environ),
      executable);
  return pid;
}

// How long a cancelled child is given to end by itself before it is killed.
constexpr std::chrono::milliseconds grace{500};
// How often a waiting reader looks whether its job was cancelled.
constexpr int watch_milliseconds = 100;

// Reads both pipes to their end together, so a child filling either one never stalls. A cancel
// ends the child: SIGTERM, which lets an engine remove what it was writing, then SIGKILL.
// Throws Failure with the system's text when a poll or a read fails.
void read_both(int out_fd, int err_fd, std::string& out, std::string& err,
               const std::string& executable, pid_t pid, const JobControl& control) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open_count = 2;
  char buffer[65536];
  std::optional<std::chrono::steady_clock::time_point> terminated;
  while (open_count > 0) {
    if (control.cancelled()) {
      const auto now = std::chrono::steady_clock::now();
      if (!terminated) {
        kill(pid, SIGTERM);
        terminated = now;
      } else if (now - *terminated >= grace) {
        kill(pid, SIGKILL);
      }
    }
    const int ready = poll(fds, 2, watch_milliseconds);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw system_failure(errno, executable);
    }
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const std::size_t count = read_some(fds[i].fd, buffer, sizeof buffer, executable);
      if (count == 0) {
        fds[i].fd = -1;  // poll skips it from now on
        --open_count;
      } else {
        sinks[i]->append(buffer, count);
      }
    }
  }
}

int wait_for(pid_t pid, const std::string& executable) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw system_failure(errno, executable);
  }
  return status;
}

}  // namespace

ChildOutcome run_child(const std::string& executable, const std::vector<std::string>& arguments,
                       std::string_view input, const JobControl& control) {
  // The input goes into the pipe before the child starts: it fits in the pipe's buffer, and a
  // child that ends without reading it cannot make the write fail.
  std::optional<Pipe> in_pipe;
  if (!input.empty()) {
    in_pipe = make_pipe(executable);
    write_all(in_pipe->write_end.get(), input.data(), input.size(), executable);
    in_pipe->write_end.reset();
  }
  Pipe out_pipe = make_pipe(executable);
  Pipe err_pipe = make_pipe(executable);
  const pid_t pid = start_child(executable, arguments, in_pipe ? in_pipe->read_end.get() : -1,
                                out_pipe.write_end.get(), err_pipe.write_end.get());
  if (in_pipe) in_pipe->read_end.reset();
  // Only the child may hold the write ends, or the reads would never reach the end.
  out_pipe.write_end.reset();
  err_pipe.write_end.reset();

  ChildOutcome outcome;
  std::optional<Failure> read_failure;
  try {
    read_both(out_pipe.read_end.get(), err_pipe.read_end.get(), outcome.out, outcome.err,
              executable, pid, control);
  } catch (const Failure& failure) {
    read_failure = failure;
  }
  // After a failed read, closing our ends lets a child still writing end instead of blocking.
  out_pipe.read_end.reset();
  err_pipe.read_end.reset();
  const int status = wait_for(pid, executable);
  if (read_failure) throw *read_failure;
  control.check();

  outcome.exit_code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return outcome;
}

}  // namespace ombrix
