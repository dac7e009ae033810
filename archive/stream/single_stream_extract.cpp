/*
 * Extracts one compressed stream. The output is named after the archive, and the decompressed
 * pieces are written into a temporary file in the destination while progress is reported. That
 * file is then committed over any file of the same name.
 */
#include "archive/stream/single_stream_extract.h"

#include "archive/safety/atomic_file.h"
#include "archive/safety/destination_check.h"
#include "archive/safety/destination_folder.h"
#include "archive/stream/single_stream_reader.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix {

void extract_single_stream(const ExtractionRequest& request, JobControl& control) {
  const std::string& dest = request.dest;
  const std::string name = single_stream_member_name(request.archive);
  // Real paths are compared, so a link or a relative path to the archive is caught too.
  if (resolve_real_path(join_path(dest, name)) == resolve_real_path(request.archive))
    throw Failure("The output file would replace the archive itself; choose another folder.");
  SingleStream stream(request.archive);
  DestinationFolder folder(dest);
  AtomicFile output(folder.open_folder({}), name);
  control.set_total(stream.file_size(), true);
  control.set_current(name);
  stream.read([&](std::string_view piece) {
    control.check();
    output.write(piece.data(), piece.size());
    control.set_done(stream.position());
  });
  output.commit(request.replaced);
}

}  // namespace ombrix
