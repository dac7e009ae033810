#include "app/ombrix.h"
#include "app/tcl.h"
#include "base/text.h"

namespace ombrix {
namespace {

// A long path in a message breaks after one of its separators, not inside a name.
constexpr std::size_t longest_word = 60;

// Tk's standard message box; called by name so the platform's native one is used where it exists.
std::string message_box(Tcl_Interp* interp, const char* icon, const char* type,
                        const std::string& text, const std::string& detail = "") {
  std::vector<tcl::Obj> words = {"tk_messageBox", "-parent", ".", "-title", APP_NAME, "-icon",
                                 icon, "-type", type, "-message",
                                 text::long_words_broken(text, longest_word)};
  if (!detail.empty()) {
    words.emplace_back("-detail");
    words.emplace_back(detail);
  }
  return tcl::to_utf8(tcl::call(interp, words).get());
}

}  // namespace

void Ombrix::info_box(const std::string& text) { message_box(interp_, "info", "ok", text); }

void Ombrix::error_box(const std::string& text) { message_box(interp_, "error", "ok", text); }

bool Ombrix::yes_no(const std::string& question) {
  return message_box(interp_, "question", "yesno", question) == "yes";
}

bool Ombrix::info_with_question(const std::string& text, const std::string& question) {
  return message_box(interp_, "info", "yesno", text, question) == "yes";
}

void Ombrix::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    error_box(e.what());
  }
}

}  // namespace ombrix
