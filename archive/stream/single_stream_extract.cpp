#include "archive/stream/single_stream_extract.h"

#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/destination_folder.h"
#include "archive/stream/single_stream_reader.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {

void extract_single_stream(const std::string& archive_path, const std::string& dest) {
  const std::string name = single_stream_member_name(archive_path);
  if (resolve_real_path(join_path(dest, name)) == resolve_real_path(archive_path))
    throw Failure("The output file would replace the archive itself; choose another folder.");
  SingleStream stream(archive_path);
  DestinationFolder folder(dest);
  AtomicFile output(folder.open_folder({}), name);
  stream.read([&](std::string_view piece) { output.write(piece.data(), piece.size()); });
  output.commit();
}

}  // namespace ombrix
