/*
 * Converts text between the program's UTF-8 and the UTF-16 that Windows calls take, reads the
 * target of a symbolic link or junction from its reparse data, and turns a GetLastError() code
 * into a Failure carrying the system's own message. Both conversions use the same two-pass
 * pattern: a first call with no buffer asks for the length, and a second call fills a string of
 * exactly that length. link_target_of and windows_failure both end in narrowed, so every text they
 * return is UTF-8. windows_failure also uses base_name to fill a file name into messages that
 * contain "%1".
 */
#include "base/win32.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "base/paths.h"

namespace ombrix {
namespace {

// These are the only two tags link_target_of accepts; reparse data with any other tag is reported
// as ERROR_NOT_A_REPARSE_POINT.
constexpr ULONG io_reparse_tag_symlink = 0xA000000C;
constexpr ULONG io_reparse_tag_mount_point = 0xA0000003;

// What FSCTL_GET_REPARSE_POINT gives for a symbolic link or a junction (the driver kit's
// REPARSE_DATA_BUFFER, which the user headers lack).
struct ReparseData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
  // A symbolic link has ULONG flags here; a junction's path buffer starts at once.
};

}  // namespace

std::wstring widened(std::string_view utf8) {
  // An empty input returns early, since the conversion call fails when it is given a zero length.
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string narrowed(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(),
                      size, nullptr, nullptr);
  return narrow;
}

std::string link_target_of(void* handle, const std::string& shown_as) {
  // The buffer has the largest size reparse data can have, so a single DeviceIoControl call always
  // reads all of it.
  std::string buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
  DWORD got = 0;
  if (!DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &got, nullptr))
    throw windows_failure(GetLastError(), shown_as);
  ReparseData data{};
  // The header is copied out rather than cast in place, so its fields are read without depending
  // on the string's alignment.
  std::memcpy(&data, buffer.data(), sizeof data);
  // The path offsets count from the end of the fixed header: 16 bytes (one ULONG and six USHORTs),
  // or 20 bytes for a symbolic link, which has a flags field first.
  std::size_t path_start = sizeof data;
  if (data.tag == io_reparse_tag_symlink)
    path_start += sizeof(ULONG);  // its flags
  else if (data.tag != io_reparse_tag_mount_point)
    throw windows_failure(ERROR_NOT_A_REPARSE_POINT, shown_as);
  // The name as printed when there is one, else the substitute without its "\??\" prefix.
  const bool printed = data.print_length > 0;
  const std::size_t offset = path_start + (printed ? data.print_offset : data.substitute_offset);
  const std::size_t length = printed ? data.print_length : data.substitute_length;
  // Offsets and lengths are in bytes, so a print_length of 12 gives 6 wide characters.
  std::wstring target(length / sizeof(wchar_t), L'\0');
  std::memcpy(target.data(), buffer.data() + offset, length);
  if (target.starts_with(L"\\??\\")) target.erase(0, 4);
  // Backslashes become '/', so "C:\Data\x" is returned as "C:/Data/x".
  for (wchar_t& c : target)
    if (c == L'\\') c = L'/';
  return narrowed(target);
}

Failure windows_failure(unsigned long error, const std::string& path) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // FormatMessageW allocates the buffer itself, so it must be released with LocalFree. When the
  // code has no text, the message falls back to "Error N".
  std::wstring text = length > 0 ? std::wstring(message, length) : L"Error " + std::to_wstring(error);
  if (message != nullptr) LocalFree(message);
  // System messages end with a line break and sometimes a blank, which would otherwise appear
  // after "path: ".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  // Some texts name the file themselves ("%1 is not a valid Win32 application.").
  std::string sentence = narrowed(text);
  // Only the first "%1" is replaced, and it gets the file's base name, since the full path already
  // starts the message.
  if (const std::size_t insert = sentence.find("%1"); insert != std::string::npos)
    sentence.replace(insert, 2, base_name(path));
  return Failure(path + ": " + sentence);
}

}  // namespace ombrix
