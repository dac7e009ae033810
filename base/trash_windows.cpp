#include "base/trash.h"

#include <windows.h>
#include <shellapi.h>

#include "base/failure.h"
#include "base/win32.h"

namespace ombrix {

// The shell's delete with undo allowed puts the file in the Recycle Bin, silently; a drive
// without a Recycle Bin would delete it outright, so such a drive is asked about first.
bool move_to_trash(const std::string& path) {
  std::wstring from = widened(path);
  SHQUERYRBINFO bin{};
  bin.cbSize = sizeof(bin);
  if (FAILED(SHQueryRecycleBinW(from.c_str(), &bin))) return false;
  from.push_back(L'\0');  // the list of files ends with an empty name
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const int result = SHFileOperationW(&operation);
  if (result != 0 || operation.fAnyOperationsAborted)
    throw Failure(path + ": the file could not be moved to the Recycle Bin.");
  return true;
}

}  // namespace ombrix
