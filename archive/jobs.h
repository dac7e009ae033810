#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/runners.h"

// The background work of every command: plain functions over the values the command bound.
// Each returns the result text shown to the user or throws Failure with the one sentence for it.
// The window and the command line call the same functions.
namespace ombrix::jobs {

// Reads the whole archive; "Archive test passed. No errors were found." when it is sound.
std::string test_archive(const std::string& archive_path);

}  // namespace ombrix::jobs
