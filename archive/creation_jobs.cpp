// The jobs of the creation commands.
#include <cerrno>

#include "archive/engine/engine_creation.h"
#include "archive/folder_walk.h"
#include "archive/jobs.h"
#include "archive/tar/tar_gz_writer.h"
#include "archive/zip/zip_writer.h"
#include "base/failure.h"
#include "base/paths.h"

namespace ombrix::jobs {
namespace {

// Adds the files below `folder`, named from the folder's own name down (a root folder has none),
// and collects the entry names of the folders whose listing was empty when `empty_folders` is
// given.
void add_folder_files(ZipWriter& zip, const std::string& folder,
                      std::vector<std::string>* empty_folders) {
  const std::string path = absolute_form(folder);
  const ZipWalkVisitor visitor{
      .folder =
          [&](const std::string&, const std::string& name, bool empty) {
            // A folder whose name is empty, such as a root, gets no entry of its own even when its
            // listing is empty.
            if (empty_folders != nullptr && empty && !name.empty()) empty_folders->push_back(name);
          },
      .file =
          [&](const WalkedFile& file) {
            // Each walked file passes the writer's exclusions first; an excluded file is dropped
            // without any entry or error.
            if (!zip.exclusions().excludes(file.path, file.info))
              zip.add_file(file.path, file.name, file.info);
          },
  };
  walk_for_zip(path, base_name(path), visitor);
}

}  // namespace

std::string create_zip(const std::string& dest, const std::vector<std::string>& sources,
                       const Password& password, JobControl& control) {
  // With a password, the archive is made entirely by the outside engine, and no ZipWriter is
  // created.
  if (password) {
    create_password_zip(dest, sources, *password, control);
  } else {
    ZipWriter zip(dest, control);
    for (const std::string& source : sources) {
      const std::string path = absolute_form(source);
      const std::optional<FileInfo> info = file_info(path, true);
      // A source that is missing fails with the system's text for ENOENT, naming the absolute
      // path.
      if (!info) throw system_failure(ENOENT, path);
      if (info->is_folder()) {
        // A folder given as a source is added without entries for its empty folders, unlike
        // compress_folder.
        add_folder_files(zip, path, nullptr);
      } else if (info->is_regular()) {
        zip.add_file(path, base_name(path), *info);
      } else {
        // A pipe or a device has no content to store, and reading one could wait for ever.
        throw Failure(path + ": Not a regular file");
      }
    }
    // finish() is reached only after every source was added; any throw above skips it.
    zip.finish();
  }
  return "ZIP created successfully:\n" + dest;
}

std::string compress_folder(const std::string& folder, const std::string& dest,
                            JobControl& control) {
  ZipWriter zip(dest, control);
  std::vector<std::string> empty_folders;
  add_folder_files(zip, folder, &empty_folders);
  // Empty folders get entries only after all the files, each name ending in a slash, as ZIP marks
  // a folder.
  for (const std::string& name : empty_folders) zip.add_folder_entry(name + '/');
  zip.finish();
  return "Folder compressed successfully:\n" + dest;
}

std::string folder_zip_destination(const std::string& folder) {
  std::string destination = folder;
  // Trailing slashes and backslashes are removed while more than one character is left: "C:\Data\"
  // becomes "C:\Data.zip", while "/" alone gives "/.zip".
  while (destination.size() > 1 && (destination.back() == '/' || destination.back() == '\\'))
    destination.pop_back();
  return destination + ".zip";
}

std::string create_tar_gz(const std::string& dest, const std::vector<std::string>& sources,
                          JobControl& control) {
  // Sources are added in the order given, each under its own base name at the archive's top level.
  TarGzWriter tar(dest, control);
  for (const std::string& source : sources) {
    const std::string path = absolute_form(source);
    tar.add(path, base_name(path));
  }
  tar.finish();
  return "TAR.GZ created successfully:\n" + dest;
}

std::string create_7z(const std::string& seven_zip, const std::string& dest,
                      const std::vector<std::string>& sources, const Password& password,
                      JobControl& control) {
  // The external 7-Zip at `seven_zip` writes the archive; this function only adds the success
  // text.
  create_7z_with(seven_zip, dest, sources, password, control);
  return "7Z created successfully:\n" + dest;
}

std::string create_rar(const std::string& dest, const std::vector<std::string>& sources,
                       const Password& password, JobControl& control) {
  create_rar_with_winrar(dest, sources, password, control);
  return "RAR created successfully:\n" + dest;
}

}  // namespace ombrix::jobs
