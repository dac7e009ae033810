#pragma once

#include <string>

namespace ombrix {

// The absolute form of a path: made absolute against the current folder and normalised by
// text ("." and ".." resolved, repeated separators collapsed, a trailing separator dropped
// except at the root). Links are not resolved.
std::string absolute_form(const std::string& path);

// `name` below `folder`, joined with one separator; an empty `name` gives `folder` itself.
std::string join_path(const std::string& folder, const std::string& name);

// The folder part of `path`: "." for a bare name, "/" for a name right below the root.
std::string parent_folder(const std::string& path);

// The last component of `path`, trailing separators ignored ("" for the root).
std::string base_name(const std::string& path);

}  // namespace ombrix
