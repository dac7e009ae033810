#include "base/trash.h"

#include <gio/gio.h>

#include <memory>

#include "base/failure.h"

namespace ombrix {
namespace {

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

// GIO keeps the freedesktop.org Trash: the home Trash for files on the home file system, else
// the top folder's ".Trash-<uid>", each with the .trashinfo that tells where the file came from.
bool move_to_trash(const std::string& path) {
  const std::unique_ptr<GFile, ObjectUnref> file(g_file_new_for_path(path.c_str()));
  GError* raw_error = nullptr;
  if (g_file_trash(file.get(), nullptr, &raw_error)) return true;
  const std::unique_ptr<GError, ErrorFree> error(raw_error);
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) return false;
  throw Failure(path + ": " + error->message);
}

}  // namespace ombrix
