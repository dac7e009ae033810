/*
 * Converts between UTF-8 and the UTF-16 used by Windows calls, and builds a Failure from the
 * system's message for a GetLastError() code. Each conversion makes two passes: it measures the
 * length with a null buffer, then fills a string of exactly that length.
 */
#include "base/windows_text.h"

#include <windows.h>

namespace ombrix {

std::wstring widened(std::string_view utf8) {
  // Returns early on empty input, because the conversion call fails when given a zero length.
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

Failure windows_failure(unsigned long error, const std::string& path) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which LocalFree then
  // releases. A code with no message becomes "Error N".
  std::wstring text = length > 0 ? std::wstring(message, length) : L"Error " + std::to_wstring(error);
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  // The message is appended exactly as the system words it, after the trailing line breaks and
  // blanks have been stripped.
  return Failure(path + ": " + narrowed(text));
}

}  // namespace ombrix
