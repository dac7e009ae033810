#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/runners.h"

// Every command line sent to 7-Zip and WinRAR, one pure function each.
namespace ombrix::engine_args {

Args seven_zip_list(const std::string& archive);
Args winrar_list(const std::string& archive);

// `names` empty means every member.
Args seven_zip_extract(const std::string& dest_folder, const std::string& archive,
                       const std::vector<std::string>& names);
Args winrar_extract(const std::string& archive, const std::vector<std::string>& names,
                    const std::string& dest_folder);

// The same list serves both engines.
Args test(const std::string& archive);

Args create_7z(const std::string& dest_archive, const std::vector<std::string>& sources,
               const std::optional<std::string>& password);
Args create_rar(const std::string& dest_archive, const std::vector<std::string>& sources,
                const std::optional<std::string>& password);
Args create_password_zip(const std::string& dest_archive, const std::vector<std::string>& sources,
                         const std::string& password);

}  // namespace ombrix::engine_args
