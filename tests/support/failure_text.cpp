/*
 * Gives tests the texts to compare Failure messages against: failure_text keeps only a thrown
 * Failure's message, and system_text gives the system's wording of an error code, from strerror on
 * POSIX or FormatMessageA on Windows.
 */
#include "tests/support/failure_text.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/failure.h"

namespace ombrix::testing {

std::string failure_text(const std::function<void()>& run) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

std::string system_text(int posix_error, unsigned long windows_error,
                        const std::string& file_name) {
#ifdef _WIN32
  (void)posix_error;
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, windows_error, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text(message, length);
  LocalFree(message);
  // Drops the line break system messages end with; npos + 1 is 0, so an all-blank text becomes
  // empty.
  text.erase(text.find_last_not_of("\r\n ") + 1);
  if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
    text.replace(insert, 2, file_name);
  return text;
#else
  (void)windows_error;
  (void)file_name;
  return std::strerror(posix_error);
#endif
}

}  // namespace ombrix::testing
