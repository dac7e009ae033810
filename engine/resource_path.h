#pragma once

#include <string>

namespace ombrix {

// The folder of the program's support files: <prefix>/share/ombrix for an installed build,
// otherwise the folder that holds the executable.
std::string resource_dir();

// `name` joined to the resource folder; whether the file exists is not tested.
std::string resource_path(const std::string& name);

namespace detail {

// The resource folder of the program at `executable`: <prefix>/share/ombrix when the program
// sits in <prefix>/bin and that folder exists, otherwise the program's own folder.
std::string resource_dir_for(const std::string& executable);

}  // namespace detail
}  // namespace ombrix
