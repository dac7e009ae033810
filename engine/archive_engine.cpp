/*
 * Builds the parts of engine command lines that do not depend on the engine, and picks the engine
 * class for an executable by its name alone, without examining the file.
 */
#include "engine/archive_engine.h"

#include "engine/discovery.h"
#include "engine/seven_zip.h"
#include "engine/winrar.h"

namespace ombrix {

std::string path_operand(const std::string& path) {
  // "-x" becomes "./-x"; "a/-x" and absolute paths such as "/tmp/-x" pass unchanged.
  return path.starts_with('-') ? "./" + path : path;
}

void append_archive_and_sources(Args& args, const std::string& dest_archive,
                                const std::vector<std::string>& sources) {
  args.push_back(path_operand(dest_archive));
  for (const std::string& source : sources) args.push_back(path_operand(source));
}

std::unique_ptr<ArchiveEngine> engine_at(const std::string& executable) {
  if (is_seven_zip(executable)) return std::make_unique<SevenZip>(executable);
  return std::make_unique<WinRar>(executable);
}

}  // namespace ombrix
