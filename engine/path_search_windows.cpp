#include <windows.h>

#include <cstdlib>

#include "base/win32.h"
#include "engine/path_search.h"

namespace ombrix {

// The folders of PATH in order, split at ";" and without quotes. The current folder is not
// searched first, as SearchPathW would: a program dropped there must not pass for 7-Zip.
std::optional<std::string> find_on_search_path(const std::string& name) {
  const wchar_t* value = _wgetenv(L"PATH");
  if (value == nullptr) return std::nullopt;
  const std::wstring path = value;
  const std::wstring file = widened(name);
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(start, end - start);
    start = end + 1;
    std::erase(folder, L'"');
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    const std::wstring candidate = folder + file;
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return narrowed(candidate);
  }
  return std::nullopt;
}

}  // namespace ombrix
