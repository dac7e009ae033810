#pragma once

#include <clocale>
#include <string>

namespace ombrix::testing {

// Sets the character type locale (LC_CTYPE) for the life of the object and restores it after.
class ScopedCtypeLocale {
 public:
  explicit ScopedCtypeLocale(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
    applied_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~ScopedCtypeLocale() { std::setlocale(LC_CTYPE, old_.c_str()); }
  ScopedCtypeLocale(const ScopedCtypeLocale&) = delete;
  ScopedCtypeLocale& operator=(const ScopedCtypeLocale&) = delete;

  // Whether the system has the locale asked for. On Windows the engines' output is read in the
  // process's code page, which the programs' manifest makes UTF-8: no locale is needed there.
  bool applied() const {
#ifdef _WIN32
    return true;
#else
    return applied_;
#endif
  }

 private:
  std::string old_;
  bool applied_ = false;
};

}  // namespace ombrix::testing
