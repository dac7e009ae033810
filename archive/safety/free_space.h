#pragma once

#include <cstdint>
#include <string>

namespace ombrix {

// Before an extraction writes anything: throws Failure "Not enough free space: extracting needs
// X, but only Y are free in" D "Nothing was extracted." when `needed` bytes (what the archive
// declares for the chosen members) exceed the free space of the file system that holds `dest`,
// or would hold it once made.
void require_free_space(const std::string& dest, std::uint64_t needed);

}  // namespace ombrix
