/*
 * Drives the real main window inside the test process. The constructor builds an Ombrix and then
 * evaluates a Tcl script that replaces Tk's file, folder and message dialogs with procedures.
 * These procedures record each call in ::scripted::calls and take answers from
 * ::scripted::answers, which queue_answer fills. dialogs and message_boxes read that record back
 * as DialogCall values, while masked questions are answered by a separate poll on the .masked
 * window. pump_until turns Tcl's event loop by hand against a deadline, and the wait helpers are
 * predicates built on it.
 */
#include "tests/app/window_harness.h"

#include <gtest/gtest.h>

#include <thread>

namespace ombrix::testing {
namespace {

// Test-only Tcl: scripted stand-ins for Tk's dialog commands, which the program calls by name.
constexpr const char* scripted_dialogs = R"tcl(
namespace eval ::scripted { variable answers {}; variable calls {} }
proc ::scripted::next {kind options} {
  lappend ::scripted::calls [list $kind $options]
  if {[llength $::scripted::answers] == 0} { error "no scripted answer for a $kind dialog" }
  set answer [lindex $::scripted::answers 0]
  set ::scripted::answers [lrange $::scripted::answers 1 end]
  return $answer
}
proc ::tk_getOpenFile args { ::scripted::next open $args }
proc ::tk_getSaveFile args { ::scripted::next save $args }
proc ::tk_chooseDirectory args { ::scripted::next folder $args }
proc ::tk_messageBox args {
  if {[dict get $args -type] eq "ok"} {
    lappend ::scripted::calls [list message $args]
    return ok
  }
  # A box that ends with an offer (show the folder?) is declined unless a test answers it.
  if {[dict exists $args -detail] && [llength $::scripted::answers] == 0} {
    lappend ::scripted::calls [list message $args]
    return no
  }
  ::scripted::next message $args
}
# Masked questions are answered in the order queued, one question each; their prompts are kept.
namespace eval ::scripted { variable masked_answers {}; variable masked_prompts {} }
proc ::scripted::masked_poll {} {
  if {[llength $::scripted::masked_answers] == 0} return
  # A question already answered is marked, so that each answer meets a question of its own.
  if {![winfo exists .masked.body.entry] || [wm iconname .masked] eq "answered"} {
    after 10 ::scripted::masked_poll
    return
  }
  wm iconname .masked answered
  lassign [lindex $::scripted::masked_answers 0] typed how
  set ::scripted::masked_answers [lrange $::scripted::masked_answers 1 end]
  lappend ::scripted::masked_prompts [.masked.body.prompt cget -text]
  after 10 ::scripted::masked_poll
  .masked.body.entry insert end $typed
  switch -- $how {
    ok { .masked.body.buttons.ok invoke }
    cancel { .masked.body.buttons.cancel invoke }
    return { uplevel #0 [bind .masked <Return>] }
    escape { uplevel #0 [bind .masked <Escape>] }
    close { uplevel #0 [wm protocol .masked WM_DELETE_WINDOW] }
    close-main-window { destroy . }
  }
}
proc ::scripted::masked {typed how} {
  lappend ::scripted::masked_answers [list $typed $how]
  if {[llength $::scripted::masked_answers] == 1} ::scripted::masked_poll
}
)tcl";

}  // namespace

// Returns the first value given under name; an option absent from the call and one given as an
// empty string both read as empty.
std::string DialogCall::option(const std::string& name) const {
  for (const auto& [key, value] : options)
    if (key == name) return value;
  return {};
}

WindowHarness::WindowHarness(std::vector<std::string> arguments)
    : window_(std::make_unique<Ombrix>(std::move(arguments))) {
  // Evaluated before any dialog can be asked for, so every call the window makes by name reaches
  // the scripted procedures. A dialog with no queued answer raises an error in the window's code,
  // though the call is recorded first.
  tcl::call(interp(), {"eval", scripted_dialogs});
  // Shown, as after a real start, so dialogs have a mapped window to stand over.
  tcl::call(interp(), {"update"});
}

WindowHarness::~WindowHarness() = default;

// Answers are taken first in, first out by file and folder dialogs and by boxes that ask. When the
// queue is empty, a box carrying -detail is declined with no and takes nothing from the queue.
void WindowHarness::queue_answer(const std::string& answer) {
  tcl::call(interp(), {"lappend", "::scripted::answers", answer});
}

// The script starts its poll only when this answer is the first one queued. It then looks every 10
// ms for a .masked window not yet marked answered, so one answer never meets the same question
// twice.
void WindowHarness::queue_masked_answer(const std::string& typed, const std::string& how) {
  tcl::call(interp(), {"::scripted::masked", typed, how});
}

std::vector<std::string> WindowHarness::masked_prompts() {
  std::vector<std::string> prompts;
  for (const tcl::Obj& prompt :
       tcl::elements(interp(), tcl::call(interp(), {"set", "::scripted::masked_prompts"})))
    prompts.push_back(tcl::to_utf8(prompt.get()));
  return prompts;
}

// Each record is a kind followed by the flat option list as given, read two words at a time. For
// example, -title Open -initialdir /x yields two pairs, and an odd last word is dropped.
std::vector<DialogCall> WindowHarness::dialogs() {
  std::vector<DialogCall> result;
  tcl::Obj calls = tcl::call(interp(), {"set", "::scripted::calls"});
  for (const tcl::Obj& call : tcl::elements(interp(), calls)) {
    std::vector<tcl::Obj> parts = tcl::elements(interp(), call);
    DialogCall dialog{tcl::to_utf8(parts[0].get()), {}};
    std::vector<tcl::Obj> options = tcl::elements(interp(), parts[1]);
    for (std::size_t i = 0; i + 1 < options.size(); i += 2)
      dialog.options.emplace_back(tcl::to_utf8(options[i].get()),
                                  tcl::to_utf8(options[i + 1].get()));
    result.push_back(std::move(dialog));
  }
  return result;
}

std::vector<DialogCall> WindowHarness::message_boxes() {
  std::vector<DialogCall> result;
  for (DialogCall& call : dialogs())
    if (call.kind == "message") result.push_back(std::move(call));
  return result;
}

void WindowHarness::invoke(const std::string& widget) { tcl::call(interp(), {widget, "invoke"}); }

// When Tcl_DoOneEvent reports that no event was ready, a 2 ms sleep keeps the loop from spinning.
// On timeout the failure is recorded without stopping the test.
void WindowHarness::pump_until(const std::function<bool()>& done,
                               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the window did not reach the awaited state in time";
      return;
    }
    if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void WindowHarness::pump_for(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  // The limit is twice the span, so the deadline cannot end the wait first and report a failure.
  pump_until([&] { return std::chrono::steady_clock::now() >= until; }, span * 2);
}

// The record is never cleared, so count is the total shown since the harness was built: a second
// box is awaited with 2, not 1.
void WindowHarness::wait_for_message_boxes(std::size_t count) {
  pump_until([&] { return message_boxes().size() >= count; });
}

void WindowHarness::wait_for_jobs() {
  pump_until([&] { return window_->job_rows().size() == 0; });
}

std::vector<std::vector<std::string>> WindowHarness::rows() {
  std::vector<std::vector<std::string>> result;
  const std::string& tree = window_->tree();
  for (const tcl::Obj& item : tcl::elements(interp(), tcl::call(interp(), {tree, "children", ""}))) {
    std::vector<std::string> row;
    for (const tcl::Obj& value :
         tcl::elements(interp(), tcl::call(interp(), {tree, "item", item, "-values"})))
      row.push_back(tcl::to_utf8(value.get()));
    result.push_back(std::move(row));
  }
  return result;
}

void WindowHarness::select_rows(const std::vector<std::size_t>& indexes) {
  const std::string& tree = window_->tree();
  std::vector<tcl::Obj> items = tcl::elements(interp(), tcl::call(interp(), {tree, "children", ""}));
  std::vector<tcl::Obj> chosen;
  // at() throws std::out_of_range for an index past the last row; selection set replaces any
  // earlier selection.
  for (std::size_t index : indexes) chosen.push_back(items.at(index));
  tcl::call(interp(), {tree, "selection", "set", tcl::list(chosen)});
}

}  // namespace ombrix::testing
