/*
 * Builds the command lines sent to 7-Zip and WinRAR as fresh Args vectors, one pure function per
 * operation, with no shared state. Each builder puts the operation first, then its switches, then
 * the archive, then any member or source names. The extract builders put "--" before the archive
 * so that no later name is read as a switch. The WinRAR extract builder also ends the list with
 * the destination folder.
 */
#include "engine/engine_args.h"

#include "engine/platform.h"

namespace ombrix::engine_args {
namespace {

// Copies `more` to the end in its order; an empty `more` leaves `args` as it was.
void append(Args& args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
}

}  // namespace

Args seven_zip_list(const std::string& archive) { return {"l", "-ba", archive}; }

Args winrar_list(const std::string& archive) { return {"lb", "-c-", archive}; }

Args seven_zip_extract(const std::string& dest_folder, const std::string& archive,
                       const std::vector<std::string>& names) {
  // 7-Zip takes the output folder joined to "-o" with no space, and "-y" answers yes to its
  // questions so the run never waits for input.
  Args args{"x", "-y", "-o" + dest_folder, "--", archive};
  // With `names` empty, the list ends at the archive, and 7-Zip extracts every member.
  append(args, names);
  return args;
}

Args winrar_extract(const std::string& archive, const std::vector<std::string>& names,
                    const std::string& dest_folder) {
  // "-o+" makes WinRAR overwrite existing files without asking.
  Args args{"x", "-o+", "--", archive};
  append(args, names);
  // The trailing separator marks the last argument as the destination folder.
  args.push_back(dest_folder + path_separator(this_platform));
  return args;
}

Args test(const std::string& archive) { return {"t", archive}; }

Args create_7z(const std::string& dest_archive, const std::vector<std::string>& sources,
               const std::optional<std::string>& password) {
  // With password "abc" this gives "a", "-t7z", "-mx=7", "-pabc", "-mhe=on", then the archive and
  // the sources.
  Args args{"a", "-t7z", "-mx=7"};
  if (password) {
    args.push_back("-p" + *password);
    args.push_back("-mhe=on");  // names are encrypted too
  }
  // The first operand after the switches is the archive to create, and every operand after it is a
  // source.
  args.push_back(dest_archive);
  append(args, sources);
  return args;
}

Args create_rar(const std::string& dest_archive, const std::vector<std::string>& sources,
                const std::optional<std::string>& password) {
  // "-ep1" leaves the sources' base folders out of the stored names, and "-hp" encrypts the file
  // headers as well as the data.
  Args args{"a", "-ep1"};
  if (password) args.push_back("-hp" + *password);
  args.push_back(dest_archive);
  append(args, sources);
  return args;
}

Args create_password_zip(const std::string& dest_archive, const std::vector<std::string>& sources,
                         const std::string& password) {
  // "-afzip" makes WinRAR write the ZIP format in place of RAR.
  Args args{"a", "-afzip", "-ep1", "-p" + password, dest_archive};
  append(args, sources);
  return args;
}

}  // namespace ombrix::engine_args
