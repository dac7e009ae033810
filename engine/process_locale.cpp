/*
 * Chooses the process's character type once at start.
 */
#include "engine/process_locale.h"

#include <clocale>
#include <cstring>

namespace ombrix {

void use_environment_locale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  // A null result means the environment named no usable locale, so the fallback applies.
  if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace ombrix
