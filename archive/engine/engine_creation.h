#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/job_control.h"
#include "base/password.h"

// The archives that engines write: 7Z through 7-Zip, RAR and password-protected ZIP through
// WinRAR. Each engine writes a hidden copy beside the destination, renamed into place when it
// succeeds, so a failed or cancelled run (the engine is ended) leaves the destination as it was.
namespace ombrix {

// What Create 7Z says when no 7-Zip is installed.
inline constexpr const char* seven_zip_needed_text =
    "Install the free 7-Zip desktop program once to create 7Z archives. Ombrix will use it "
    "locally and offline.";

// Runs the 7-Zip found when the command was given (`seven_zip`, not looked up again) with the
// Create 7Z command line and waits for it. Only exit code 0 succeeds: any other fails with the
// trimmed error output, else the trimmed normal output (both decoded as the engine runner decodes
// them), else "7-Zip could not create the archive.". A 7-Zip that cannot be started fails with
// the system's text.
void create_7z_with(const std::string& seven_zip, const std::string& destination,
                    const std::vector<std::string>& sources, const Password& password,
                    JobControl& control);

// Makes a RAR through the WinRAR runner, WinRAR looked up now.
void create_rar_with_winrar(const std::string& destination,
                            const std::vector<std::string>& sources, const Password& password,
                            JobControl& control);

// Makes a ZIP protected by `password` through the WinRAR runner, WinRAR looked up now. Fails with
// "Password-protected ZIP creation requires WinRAR. Install WinRAR or create without a password."
// when there is none, and with the runner's texts when WinRAR fails.
void create_password_zip(const std::string& destination, const std::vector<std::string>& sources,
                         const std::string& password, JobControl& control);

}  // namespace ombrix
