#include "engine/archive_engine.h"

#include "engine/discovery.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {

std::unique_ptr<ArchiveEngine> engine_at(const std::string& executable) {
  if (is_seven_zip(executable)) return std::make_unique<SevenZip>(executable);
  return std::make_unique<WinRar>(executable);
}

}  // namespace ombrix
