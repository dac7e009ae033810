#pragma once

namespace ombrix {

// Takes the character type (LC_CTYPE) from the environment, falling back to "C.UTF-8" when that
// leaves the plain C locale: member names outside ASCII need a UTF-8 locale to be written and
// converted (libarchive crashes on them in the C locale). Call once at start.
void use_environment_locale();

}  // namespace ombrix
