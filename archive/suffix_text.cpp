/*
 * Derives a name's upper-cased suffix from its last path component, with '/' or '\\' as
 * separators, and supplies a fallback when the name has none.
 */
#include "archive/suffix_text.h"

#include "base/upper_case.h"

namespace ombrix {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string suffix_text(std::string_view name) {
  while (!name.empty() && is_separator(name.back())) name.remove_suffix(1);
  std::size_t component_start = name.size();
  while (component_start > 0 && !is_separator(name[component_start - 1])) --component_start;
  std::string_view component = name.substr(component_start);

  // Leading dots mark hidden files (".profile"), not a suffix.
  const std::size_t first_kept = component.find_first_not_of('.');
  // A component of only dots, such as "..", has no suffix.
  if (first_kept == std::string_view::npos) return "";
  component.remove_prefix(first_kept);

  // For "archive.tar.gz" the last dot gives "GZ"; "profile" has no dot, so it gives "".
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos) return "";
  return text::upper_case(component.substr(dot + 1));
}

}  // namespace ombrix

namespace ombrix {

std::string suffix_text_or(std::string_view name, const char* fallback) {
  std::string suffix = suffix_text(name);
  return suffix.empty() ? std::string(fallback) : suffix;
}

}  // namespace ombrix
