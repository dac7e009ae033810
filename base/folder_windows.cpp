/*
 * Implements Folder on Windows over an open folder handle. Every name is checked against what
 * Win32 would refuse, then opened through NtCreateFile with the folder as root, so nothing above
 * it is resolved again and reparse points are opened as themselves. New files get a random hidden
 * name, then are flushed and renamed into place through their own open handle; take_file moves
 * files with the same rename. Before mkdir, open and rename, throw_if_fault asks
 * sys::detail::verdict_for about the call and throws a Failure from errno when the verdict is
 * fail.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/folder.h"
#include "base/paths.h"
#include "base/system_call_faults.h"
#include "base/win32.h"

namespace ombrix {
namespace {

// These NTSTATUS results are the ones the calls below tell apart; the two option bits go into
// NtCreateFile's options.
constexpr NTSTATUS object_name_not_found = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS object_path_not_found = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS object_name_collision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS not_a_directory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS file_is_a_directory = static_cast<NTSTATUS>(0xC00000BA);
constexpr ULONG file_non_directory_file = 0x00000040;
constexpr ULONG file_synchronous_io_nonalert = 0x00000020;

// Names that Win32 would refuse or read as something else: a device (CON, NUL, COM1...), a
// stream of another file ("a:b"), a name that loses its trailing dots and blanks. The calls here
// take names literally, so they refuse them as Win32 does.
bool win32_refuses(std::string_view name) {
  // Examples: "a:b" is refused for its colon, "name." and "name " for their last character, and
  // any control character below 32 as well; device names are checked last.
  if (name.empty() || name == "." || name == "..") return true;
  if (name.back() == '.' || name.back() == ' ') return true;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return true;
  return is_windows_device_name(name);
}

std::wstring checked_name(const std::string& name, const std::string& shown_as) {
  // Refused before any system call, with the error Win32 itself would give.
  if (win32_refuses(name)) throw windows_failure(ERROR_INVALID_NAME, shown_as);
  return widened(name);
}

// Opens `name` relative to the folder `root`: the system resolves nothing above it.
NTSTATUS open_relative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                       ULONG options, HANDLE* opened) {
  // Lengths are in bytes, without a terminator; the name is taken literally and
  // case-insensitively, below `root`.
  UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                      static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                      const_cast<PWSTR>(name.c_str())};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK status{};
  // SYNCHRONIZE is added to every access mask because the synchronous I/O asked for in the options
  // requires it.
  return NtCreateFile(opened, access | SYNCHRONIZE, &attributes, &status, nullptr,
                      FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      disposition, options | file_synchronous_io_nonalert, nullptr, 0);
}

Failure nt_failure(NTSTATUS status, const std::string& shown_as) {
  // RtlNtStatusToDosError turns the status into a Win32 error code, so the text matches what Win32
  // calls report.
  return windows_failure(RtlNtStatusToDosError(status), shown_as);
}

// A link is a name-surrogate reparse point: a symbolic link or a junction.
bool is_link(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  // False when the query fails, so an unreadable tag is not taken for a link; reparse points that
  // are not name surrogates are not links either.
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         IsReparseTagNameSurrogate(tag.ReparseTag);
}

void throw_if_fault(sys::Call call, const std::string& shown_as) {
  if (sys::detail::verdict_for(call) == sys::detail::Verdict::fail)
    throw system_failure(errno, shown_as);
}

std::string hidden_name_for(const std::string& name) {
  // The same scheme as the POSIX side: a dot, the name cut at 200 characters, ".ombrix-" and 8
  // random letters or digits from a per-thread generator.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, 'x');
  for (char& c : suffix) c = letters[random() % (sizeof letters - 1)];
  return "." + name.substr(0, 200) + ".ombrix-" + suffix;
}

// Deletes what `handle` stands for when it is closed (a folder only when it is empty).
bool mark_for_deletion(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Gives the open file `file` the name `name` in `folder`, replacing what stands there. Straight
// to the system: kernelbase's FileRenameInfo reads the name as a path of its own and drops the
// folder it is relative to (under Wine at least).
void rename_into(HANDLE file, HANDLE folder, const std::wstring& name,
                 const std::string& shown_as) {
  // Zero-filled room for the header and the name; the name needs no terminator, since
  // FileNameLength gives its size in bytes.
  std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  // With RootDirectory set, the name is relative to `folder`, and ReplaceIfExists lets it replace
  // what stands there.
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK status_block{};
  const NTSTATUS status =
      NtSetInformationFile(file, &status_block, rename, static_cast<ULONG>(buffer.size()),
                           static_cast<FILE_INFORMATION_CLASS>(FileRenameInformation));
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
}

}  // namespace

Folder::~Folder() {
  // The handle has a single owner; a moved-from Folder holds null and closes nothing.
  if (handle_ != nullptr) CloseHandle(handle_);
}

Folder::Folder(Folder&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    // The self-move test keeps the handle from being closed and then taken over.
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Folder Folder::open(const std::string& path, const std::string& shown_as) {
  Folder folder;
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Without
  // FILE_FLAG_OPEN_REPARSE_POINT, a link at the path is followed. FILE_WRITE_ATTRIBUTES is there
  // for set_modification_time.
  const HANDLE handle = CreateFileW(widened(path).c_str(),
                                    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                        FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw windows_failure(GetLastError(), shown_as);
  folder.handle_ = handle;
  return folder;
}

Folder::Child Folder::open_child(const std::string& name, Folder& child,
                                 const std::string& shown_as) const {
  const std::wstring wide = checked_name(name, shown_as);
  HANDLE opened = nullptr;
  // Opened as a folder and, with FILE_OPEN_REPARSE_POINT, as the link itself where a link stands,
  // so a junction is never entered.
  NTSTATUS status = open_relative(
      handle_, wide,
      FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN,
      FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &opened);
  if (status == object_name_not_found || status == object_path_not_found) return Child::missing;
  // Not a folder: a second open without FILE_DIRECTORY_FILE reads the attributes only, to tell a
  // link from anything else.
  if (status == not_a_directory) {
    // A file, or a link to one.
    status = open_relative(handle_, wide, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT,
                           &opened);
    if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
    const bool link = is_link(opened);
    CloseHandle(opened);
    return link ? Child::link : Child::other;
  }
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  // A link to a folder, such as a junction, opens as a folder, so it is checked for here and
  // closed.
  if (is_link(opened)) {
    CloseHandle(opened);
    return Child::link;
  }
  // Assigning an empty Folder closes any handle `child` held before it takes the new one.
  child = Folder();
  child.handle_ = opened;
  return Child::folder;
}

bool Folder::make_child(const std::string& name, const std::string& shown_as) const {
  const std::wstring wide = checked_name(name, shown_as);
  throw_if_fault(sys::Call::mkdir, shown_as);
  HANDLE made = nullptr;
  const NTSTATUS status =
      open_relative(handle_, wide, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE, &made);
  // FILE_CREATE fails with a collision for anything at the name, whether folder or not.
  if (status == object_name_collision) return false;
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  // The new folder stays; only the handle that made it is closed.
  CloseHandle(made);
  return true;
}

std::string Folder::link_target(const std::string& name, const std::string& shown_as) const {
  HANDLE link = nullptr;
  const NTSTATUS status = open_relative(handle_, checked_name(name, shown_as), FILE_READ_ATTRIBUTES,
                                        FILE_OPEN, FILE_OPEN_REPARSE_POINT, &link);
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  try {
    std::string target = link_target_of(link, shown_as);
    CloseHandle(link);
    return target;
  } catch (...) {
    CloseHandle(link);
    throw;
  }
}

void Folder::remove_empty_child(const std::string& name) const {
  const std::wstring wide = widened(name);
  HANDLE child = nullptr;
  // A child that is missing, or that cannot be opened for deletion, is left as it is.
  if (!NT_SUCCESS(open_relative(handle_, wide, DELETE, FILE_OPEN,
                                FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &child)))
    return;
  mark_for_deletion(child);  // refused while the folder holds anything
  CloseHandle(child);
}

void Folder::set_modification_time(std::int64_t seconds, long nanoseconds,
                                   const std::string& shown_as) const {
  set_handle_time(handle_, seconds, nanoseconds, shown_as);
}

NewFile Folder::create_file(const std::string& name, const std::string& shown_as) const {
  // Windows has no unnamed files: a hidden name until the file is complete.
  throw_if_fault(sys::Call::open, shown_as);
  NewFile file;
  HANDLE created = nullptr;
  NTSTATUS status;
  // FILE_CREATE opens nothing that exists, so a taken hidden name draws a new one; DELETE access
  // is what lets name_file rename the file later.
  do {
    file.hidden_name = hidden_name_for(name);
    status = open_relative(handle_, checked_name(file.hidden_name, shown_as),
                           GENERIC_READ | GENERIC_WRITE | DELETE, FILE_CREATE,
                           file_non_directory_file, &created);
  } while (status == object_name_collision);
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  // Binary, or the runtime would write LF as CR LF.
  file.fd = FileDescriptor(_open_osfhandle(reinterpret_cast<intptr_t>(created), _O_BINARY));
  // On success the runtime descriptor owns the handle; on failure the handle is still held here
  // and is closed.
  if (!file.fd.valid()) {
    CloseHandle(created);
    throw system_failure(errno, shown_as);
  }
  return file;
}

void Folder::name_file(NewFile& file, const std::string& name, const std::string& shown_as) const {
  const std::wstring wide = checked_name(name, shown_as);
  throw_if_fault(sys::Call::rename, shown_as);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.fd.get()));
  // Written through before it gets its name, as a replacing move with write-through would be.
  if (!FlushFileBuffers(handle)) throw windows_failure(GetLastError(), shown_as);
  // Renamed through its own open handle, so the rename comes before the close. The hidden name is
  // cleared only after the rename succeeds, so a throw leaves it for remove_file.
  rename_into(handle, handle_, wide, shown_as);
  file.hidden_name.clear();
  const int fd = file.fd.release();
  if (sys::close(fd) != 0) throw system_failure(errno, shown_as);
}

FileDescriptor Folder::open_child_file(const std::string& name, const std::string& shown_as) const {
  HANDLE opened = nullptr;
  const NTSTATUS status =
      open_relative(handle_, checked_name(name, shown_as), GENERIC_READ, FILE_OPEN,
                    file_non_directory_file | FILE_OPEN_REPARSE_POINT, &opened);
  // file_non_directory_file makes a folder fail as file_is_a_directory; that and a missing name
  // both give an invalid descriptor.
  if (status == object_name_not_found || status == file_is_a_directory) return FileDescriptor();
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  // A link is opened as itself and refused, not followed.
  if (is_link(opened)) {
    CloseHandle(opened);
    return FileDescriptor();
  }
  // Read-only and binary; the descriptor takes over the handle when it is valid.
  FileDescriptor file(_open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_RDONLY | _O_BINARY));
  if (!file.valid()) {
    CloseHandle(opened);
    throw system_failure(errno, shown_as);
  }
  return file;
}

void Folder::take_file(const Folder& from, const std::string& from_name, const std::string& name,
                       const std::string& shown_as) const {
  const std::wstring wide = checked_name(name, shown_as);
  throw_if_fault(sys::Call::rename, shown_as);
  HANDLE moved = nullptr;
  // The source is opened for DELETE only, which the rename needs, and as itself where it is a
  // link.
  const NTSTATUS status =
      open_relative(from.handle_, checked_name(from_name, shown_as), DELETE, FILE_OPEN,
                    file_non_directory_file | FILE_OPEN_REPARSE_POINT, &moved);
  if (!NT_SUCCESS(status)) throw nt_failure(status, shown_as);
  try {
    // The handle is closed on both paths: after the rename, or when it throws.
    rename_into(moved, handle_, wide, shown_as);
  } catch (...) {
    CloseHandle(moved);
    throw;
  }
  CloseHandle(moved);
}

void Folder::remove_file(const std::string& hidden_name) const {
  HANDLE file = nullptr;
  // Failures are ignored, as is a refused mark, so a hidden name that cannot be removed stays.
  if (!NT_SUCCESS(open_relative(handle_, widened(hidden_name), DELETE, FILE_OPEN,
                                file_non_directory_file | FILE_OPEN_REPARSE_POINT, &file)))
    return;
  mark_for_deletion(file);
  CloseHandle(file);
}

}  // namespace ombrix
