#pragma once

#include <zip.h>

#include "base/failure.h"

namespace ombrix {

// Owns one libzip error record, from set-up to release.
class ZipError {
 public:
  ZipError() { zip_error_init(&error_); }
  explicit ZipError(int zip_code) { zip_error_init_with_code(&error_, zip_code); }
  ~ZipError() { zip_error_fini(&error_); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;

  zip_error_t* get() { return &error_; }

  // Records the error for libzip to fetch and gives -1, the failure value of its callbacks.
  zip_int64_t set(int zip_code, int system_code = 0) {
    zip_error_set(&error_, zip_code, system_code);
    return -1;
  }

  // Failure with the ZIP reader's text for the error.
  Failure failure() { return Failure(zip_error_strerror(&error_)); }

 private:
  zip_error_t error_;
};

// The failure kind of a ZIP reader's error code: a password missing or wrong, else plain.
inline Failure::Kind zip_failure_kind(int zip_code) {
  if (zip_code == ZIP_ER_NOPASSWD) return Failure::Kind::password_needed;
  if (zip_code == ZIP_ER_WRONGPASSWD) return Failure::Kind::wrong_password;
  return Failure::Kind::plain;
}

// Failure with the ZIP reader's text for `error`, after `prefix`, of the kind its code tells.
inline Failure zip_failure(zip_error_t* error, const std::string& prefix = "") {
  return Failure(prefix + zip_error_strerror(error), zip_failure_kind(zip_error_code_zip(error)));
}

// Failure with the ZIP reader's text for `zip_code` and the system's or zlib's `detail`, after
// `prefix`: an error found outside libzip, said as libzip says it.
inline Failure zip_failure(int zip_code, int detail, const std::string& prefix = "") {
  ZipError error;
  error.set(zip_code, detail);
  return zip_failure(error.get(), prefix);
}

}  // namespace ombrix
