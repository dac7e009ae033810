#pragma once

#include <string>

namespace ombrix {

// The absolute form of a path: made absolute against the current folder and normalised by
// text ("." and ".." resolved, repeated separators collapsed, a trailing separator dropped
// except at the root). Links are not resolved.
std::string absolute_form(const std::string& path);

}  // namespace ombrix
