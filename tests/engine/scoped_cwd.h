#pragma once

#include <filesystem>

namespace ombrix::testing {

// Makes `folder` the current folder for the life of the object and goes back afterwards.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace ombrix::testing
