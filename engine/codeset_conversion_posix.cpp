/*
 * Converts bytes from a named codeset to UTF-8 with iconv, filling a 16 KiB buffer at a time and
 * putting U+FFFD for each bad byte or giving up at the first one; it also reports the locale's
 * codeset.
 */
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <memory>
#include <type_traits>

#include "base/failure.h"
#include "base/text.h"
#include "engine/codeset_conversion.h"

namespace ombrix {
namespace {

struct IconvCloser {
  // Lets unique_ptr own the descriptor, so iconv_close runs on each return path.
  void operator()(std::remove_pointer_t<iconv_t>* cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

}  // namespace

namespace detail {

std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& codeset,
                                           InvalidBytes invalid) {
  iconv_t opened = iconv_open("UTF-8", codeset.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) throw system_failure(errno, codeset);
  IconvHandle cd(opened);
  std::string converted;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char buffer[16384];
  while (in_left > 0) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(cd.get(), &in, &in_left, &out, &out_left);
    converted.append(buffer, static_cast<std::size_t>(out - buffer));
    // E2BIG only means the buffer filled; what was written is kept and the loop goes on with an
    // empty buffer.
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: a byte that starts no valid sequence; EINVAL: a sequence cut off by the end.
    if (invalid == InvalidBytes::drop_all) return std::nullopt;
    text::append_utf8(converted, 0xFFFD);
    if (errno == EINVAL) break;
    // An illegal byte is stepped over alone, so two in a row give two U+FFFD, while a cut-off tail
    // gives one and ends the loop.
    ++in;
    --in_left;
  }
  return converted;
}

}  // namespace detail

std::string locale_codeset() { return nl_langinfo(CODESET); }

}  // namespace ombrix
