/*
 * Runs one ombrix-cli command line. run matches the first word against the commands table and
 * sorts the remaining words into switches and operands. It then checks the switches against what
 * the command allows and checks the operand count against the command's limits. Only after that
 * does it call the command's function, with a JobControl that Ctrl-C cancels and, when stderr is a
 * terminal, a progress line. The function's text goes to stdout and a Failure's text goes to
 * stderr. The exit code is 0 on success, 2 for a usage mistake, 130 when cancelled, and 1 for any
 * other failure.
 */
#include "cli/cli_commands.h"


#include <cerrno>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>

#include "archive/engine/engine_creation.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "archive/jobs.h"
#include "archive/formats.h"
#include "engine/discovery.h"
#include "base/failure.h"
#include "base/file_system.h"
#include "base/paths.h"
#include "base/text.h"

namespace ombrix::cli {
namespace {

constexpr const char* version_text = "ombrix-cli " OMBRIX_VERSION;
constexpr int cancelled_exit_code = 130;  // as a shell reports a program ended by Ctrl-C

// What one command line asked for: the words after the command name, without switches, and the
// control its job reports to.
struct Invocation {
  std::vector<std::string> operands;
  std::vector<std::string> switches;
  // This is set by run just before the command runs, and it points at a JobControl that lives in
  // run's frame.
  JobControl* control;
  bool has(const std::string& name) const {
    for (const std::string& s : switches)
      if (s == name) return true;
    return false;
  }
};

struct Command {
  const char* name;
  const char* label;  // what the progress line calls the work
  const char* usage;
  // run checks both limits before calling run, so the command functions index operands without
  // checking.
  std::size_t min_operands;
  std::size_t max_operands;  // SIZE_MAX: no limit
  std::vector<std::string> allowed_switches;
  // Returns the text printed on stdout; reports failure by throwing Failure.
  std::function<std::string(const Invocation&)> run;
};

// A path operand as the engines and the jobs get it: absolute, so that no path, whatever its
// name, can be read by an engine as a switch.
std::string path_operand(const Invocation& call, std::size_t index) {
  return absolute_form(call.operands[index]);
}

// DEST SOURCE...: the sources after the destination, in order.
std::vector<std::string> sources_of(const Invocation& call) {
  std::vector<std::string> sources;
  // Starts at 1 because operand 0 is the destination.
  for (std::size_t i = 1; i < call.operands.size(); ++i) sources.push_back(path_operand(call, i));
  return sources;
}

// One line of standard input, without its line break; never empty.
std::string password_from_stdin() {
  std::string line;
  // At end of input getline leaves the line empty, so that case also throws. The '\r' is stripped
  // so that input with CR LF line endings works.
  std::getline(std::cin, line);
  if (line.ends_with('\r')) line.pop_back();
  if (line.empty()) throw Failure("Password cannot be empty.");
  return line;
}

std::optional<std::string> optional_password(const Invocation& call) {
  // Standard input is read only when the switch was given. Each command function calls this once,
  // so exactly one line is read.
  if (call.has("--password-stdin")) return password_from_stdin();
  return std::nullopt;
}

std::string list_rows(const Invocation& call) {
  std::vector<MemberRow> rows =
      list_archive(path_operand(call, 0), optional_password(call), *call.control);
  // Rows are tab-separated. Only name and type are escaped. The result has no final line break
  // because run adds one.
  std::string out;
  for (const MemberRow& row : rows) {
    // One member, one line: a name cannot forge rows or columns, or speak to the terminal.
    out += text::escaped_control_characters(row.name);
    out += '\t';
    out += row.size;
    out += '\t';
    out += row.packed;
    out += '\t';
    out += text::escaped_control_characters(row.type);
    out += '\n';
  }
  // For example, three rows end the output with "3 item(s)".
  out += std::to_string(rows.size()) + " item(s)";
  return out;
}

std::string extract_members(const Invocation& call) {
  std::optional<std::vector<std::string>> names;
  // Only operands after the second are member names: "extract a.zip out x y" asks for x and y.
  // With only two operands, names stays empty.
  if (call.operands.size() > 2) names.emplace(call.operands.begin() + 2, call.operands.end());
  // Replaced files go to the Trash unless --no-trash asks to replace them outright.
  ReplacedFiles replaced(!call.has("--no-trash"));
  return jobs::extract({.archive = path_operand(call, 0),
                        .dest = path_operand(call, 1),
                        .names = names,
                        .password = optional_password(call),
                        .replaced = &replaced},
                       *call.control);
}

std::string create_zip(const Invocation& call) {
  return jobs::create_zip(path_operand(call, 0), sources_of(call), optional_password(call),
                          *call.control);
}

// The ZIP goes beside the folder; an existing one is replaced only when asked to.
std::string zip_folder(const Invocation& call) {
  const std::string folder = path_operand(call, 0);
  const std::optional<FileInfo> info = file_info(folder, true);
  // system_failure turns these into the system's own wording for a missing file or for a path that
  // is not a folder.
  if (!info) throw system_failure(ENOENT, folder);
  if (!info->is_folder()) throw system_failure(ENOTDIR, folder);
  const std::string dest = jobs::folder_zip_destination(folder);
  if (file_info(dest, false) && !call.has("--replace"))
    throw Failure("This archive already exists:\n" + dest + "\nUse --replace to replace it.");
  return jobs::compress_folder(folder, dest, *call.control);
}

std::string create_tar_gz(const Invocation& call) {
  return jobs::create_tar_gz(path_operand(call, 0), sources_of(call), *call.control);
}

std::string create_7z(const Invocation& call) {
  const std::optional<std::string> seven_zip = find_7zip();
  // Creating a 7Z requires a 7-Zip found on the system. Without one the command fails with
  // seven_zip_needed_text.
  if (!seven_zip) throw Failure(seven_zip_needed_text);
  return jobs::create_7z(*seven_zip, path_operand(call, 0), sources_of(call),
                         optional_password(call), *call.control);
}

std::string create_rar(const Invocation& call) {
  return jobs::create_rar(path_operand(call, 0), sources_of(call), optional_password(call),
                          *call.control);
}

std::string test_archive(const Invocation& call) {
  return jobs::test_archive(path_operand(call, 0), optional_password(call), *call.control);
}

const std::vector<Command>& commands() {
  // The table is built once, on first use. Its order is the order of the usage lines, and its
  // counts and switches are what run enforces.
  static const std::vector<Command> table = {
      {"list", "Listing", "list ARCHIVE [--password-stdin]", 1, 1, {"--password-stdin"},
       list_rows},
      {"test", "Testing", "test ARCHIVE [--password-stdin]", 1, 1, {"--password-stdin"},
       test_archive},
      {"extract", "Extracting", "extract ARCHIVE DEST [NAME...] [--password-stdin] [--no-trash]",
       2, SIZE_MAX, {"--password-stdin", "--no-trash"}, extract_members},
      {"create-zip", "Creating ZIP", "create-zip DEST SOURCE... [--password-stdin]", 2, SIZE_MAX,
       {"--password-stdin"}, create_zip},
      {"zip-folder", "Compressing folder", "zip-folder FOLDER [--replace]", 1, 1, {"--replace"},
       zip_folder},
      {"create-tar-gz", "Creating TAR.GZ", "create-tar-gz DEST SOURCE...", 2, SIZE_MAX, {},
       create_tar_gz},
      {"create-7z", "Creating 7Z", "create-7z DEST SOURCE... [--password-stdin]", 2, SIZE_MAX,
       {"--password-stdin"}, create_7z},
      {"create-rar", "Creating RAR", "create-rar DEST SOURCE... [--password-stdin]", 2, SIZE_MAX,
       {"--password-stdin"}, create_rar},
  };
  return table;
}

// One usage line a command, as the man page's synopsis reads them.
void print_usage(std::FILE* stream) {
  // The first line starts with "Usage:" and each later one with "  or: ", so the commands line up
  // under each other.
  const char* lead = "Usage:";
  for (const Command& command : commands()) {
    std::fprintf(stream, "%s ombrix-cli %s\n", lead, command.usage);
    lead = "  or: ";
  }
  std::fprintf(stream,
               "\nPasswords are read from standard input (one line), never from the arguments.\n"
               "Every command takes --quiet, which hides the progress shown on a terminal;\n"
               "Ctrl-C cancels, leaving complete files and the old archive as they were.\n"
               "extract moves files it replaces to the Trash when their content differs,\n"
               "unless --no-trash is given.\n");
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "ombrix-cli: %s\n", message.c_str());
  print_usage(stderr);
  return 2;
}

}  // namespace

int run(const std::vector<std::string>& arguments) {
  // --help, -h and --version are recognized only as the first word.
  if (arguments.empty()) return usage_error("no command given");
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    print_usage(stdout);
    return 0;
  }
  if (arguments[0] == "--version") {
    std::printf("%s\n", version_text);
    return 0;
  }
  const Command* command = nullptr;
  // There is no break, so the last match wins. The names in the table are distinct, so at most one
  // command ever matches.
  for (const Command& candidate : commands())
    if (arguments[0] == candidate.name) command = &candidate;
  if (command == nullptr) return usage_error("unknown command '" + arguments[0] + "'");

  Invocation call;
  bool operands_only = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // After "--", every word is an operand, even "--quiet" or a name starting with '-'. This lets
    // a file named "-x" be passed.
    if (!operands_only && word == "--") {
      operands_only = true;
    } else if (!operands_only && word == "--quiet") {
      call.switches.push_back(word);
    } else if (!operands_only && word.size() > 1 && word[0] == '-') {
      bool allowed = false;
      for (const std::string& s : command->allowed_switches) allowed = allowed || s == word;
      if (!allowed) return usage_error("unknown option '" + word + "' for " + command->name);
      call.switches.push_back(word);
    } else {
      call.operands.push_back(word);
    }
  }
  // For example, "extract a.zip" has one operand, fewer than the two extract needs, so extract's
  // usage is printed and 2 is returned.
  if (call.operands.size() < command->min_operands || call.operands.size() > command->max_operands)
    return usage_error(std::string("usage: ombrix-cli ") + command->usage);

  JobControl control;
  call.control = &control;
  // Ctrl-C cancels control for as long as this object lives, which covers the whole try block.
  const CancelOnInterrupt interrupt(control);
  try {
    std::string result;
    {
      // The inner scope ends the progress line's life before the result is written to stdout.
      std::optional<ProgressLine> progress;
      if (!call.has("--quiet") && standard_error_is_terminal())
        progress.emplace(control, command->label, stderr);
      result = command->run(call);
    }
    std::fwrite(result.data(), 1, result.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  } catch (const Failure& failure) {
    // stdout is flushed first so that anything already written appears before the error on a
    // shared terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", failure.what());
    // A cancelled job gives 130, and any other Failure gives 1.
    return failure.kind() == Failure::Kind::cancelled ? cancelled_exit_code : 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace ombrix::cli
