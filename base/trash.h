#pragma once

#include <string>

namespace ombrix {

// Moves the file at `path` to the desktop's Trash (the Recycle Bin on Windows), from where the
// user can restore it: false when its file system has no Trash. Throws Failure with the system's
// text when the file cannot be moved for another reason.
bool move_to_trash(const std::string& path);

}  // namespace ombrix
