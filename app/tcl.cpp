/*
 * Binds C++ to the Tcl C API so that data travels as Tcl_Obj words, never as script text. Obj
 * holds one reference to a Tcl object. new_string and to_utf8 move text between UTF-8 and Tcl's
 * form, copying the bytes directly when the two forms already agree. call runs one command in the
 * global scope and turns a Tcl error into Failure; run_command turns a callback's exception back
 * into a Tcl error. Command actions and posted actions live on the heap and are freed by Tcl's
 * delete callback, or by run_posted once they have run.
 */
#include "app/tcl.h"

#include <cstdio>
#include <memory>

#include "base/failure.h"

namespace ombrix::tcl {
namespace {

Tcl_Encoding utf8_encoding() {
  // Looked up once, on first use, and kept for the rest of the process.
  static Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

// Tcl keeps NUL as C0 80 and characters above U+FFFF in a form of its own; plain UTF-8 below
// those can be handed over and read back as it stands.
bool same_in_tcl(std::string_view utf8) {
  // A zero byte or any lead byte of 0xF0 or more (a four-byte sequence) sends the text through
  // conversion; "a\0b" therefore does.
  for (unsigned char c : utf8)
    if (c == 0 || c >= 0xF0) return false;
  return true;
}

bool tcl_form_is_utf8(std::string_view tcl_text) {
  // 0xC0 starts Tcl's NUL form. 0xED also begins ordinary characters from U+D000 to U+D7FF, which
  // only take the slower converting path.
  for (unsigned char c : tcl_text)
    if (c == 0xC0 || c == 0xED || c >= 0xF0) return false;
  return true;
}

}  // namespace

// A null pointer makes an empty Obj. Objects fresh from Tcl_New* have no references yet, so the
// Obj becomes their only owner and destroying it frees them.
Obj::Obj(Tcl_Obj* obj) : obj_(obj) {
  if (obj_ != nullptr) Tcl_IncrRefCount(obj_);
}
Obj::Obj(const char* utf8) : Obj(std::string_view(utf8)) {}
Obj::Obj(const std::string& utf8) : Obj(std::string_view(utf8)) {}
Obj::Obj(std::string_view utf8) : Obj(new_string(utf8)) {}
Obj::Obj(int value) : Obj(Tcl_NewIntObj(value)) {}
Obj::Obj(const Obj& other) : Obj(other.obj_) {}
Obj::Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
// Copy-and-swap: the by-value parameter copies or moves, and the old pointer leaves with it and is
// released by its destructor, so self-assignment does no harm.
Obj& Obj::operator=(Obj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}
Obj::~Obj() {
  if (obj_ != nullptr) Tcl_DecrRefCount(obj_);
}

Obj list(const std::vector<Obj>& items) {
  std::vector<Tcl_Obj*> raw;
  raw.reserve(items.size());
  for (const Obj& item : items) raw.push_back(item.get());
  // Tcl_NewListObj takes its own reference to each element, so the list stays valid after `items`
  // goes away.
  return Obj(Tcl_NewListObj(static_cast<int>(raw.size()), raw.data()));
}

// The object comes back with no reference; whoever receives it, an Obj or Tcl_SetObjResult, gives
// it its first.
Tcl_Obj* new_string(std::string_view utf8) {
  if (same_in_tcl(utf8)) return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
  Tcl_DString converted;
  // This call initializes `converted` itself; its text is copied into the new object before the
  // buffer is freed.
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()),
                           &converted);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return obj;
}

std::string to_utf8(Tcl_Obj* obj) {
  int length = 0;
  // The text belongs to `obj` and may change with it, so both paths return a copy.
  const char* text = Tcl_GetStringFromObj(obj, &length);
  std::string_view tcl_text(text, static_cast<std::size_t>(length));
  if (tcl_form_is_utf8(tcl_text)) return std::string(tcl_text);
  Tcl_DString converted;
  Tcl_UtfToExternalDString(utf8_encoding(), text, length, &converted);
  std::string result(Tcl_DStringValue(&converted),
                     static_cast<std::size_t>(Tcl_DStringLength(&converted)));
  Tcl_DStringFree(&converted);
  return result;
}

std::vector<Obj> elements(Tcl_Interp* interp, const Obj& list_obj) {
  int count = 0;
  Tcl_Obj** items = nullptr;
  // Given the interpreter, Tcl leaves the reason a value is not a list in its result, which
  // becomes the Failure text.
  if (Tcl_ListObjGetElements(interp, list_obj.get(), &count, &items) != TCL_OK)
    throw Failure(Tcl_GetStringResult(interp));
  // Each element goes through the explicit Tcl_Obj* constructor and gains a reference, so it
  // outlives later changes to the list.
  return std::vector<Obj>(items, items + count);
}

Obj call(Tcl_Interp* interp, std::initializer_list<Obj> words) {
  return call(interp, std::vector<Obj>(words));
}

Obj call(Tcl_Interp* interp, const std::vector<Obj>& words) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const Obj& word : words) objv.push_back(word.get());
  // TCL_EVAL_GLOBAL resolves variables at global level; the words keep their references through
  // `words` for the whole evaluation.
  if (Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) != TCL_OK)
    throw Failure(to_utf8(Tcl_GetObjResult(interp)));
  // Wrapping takes a reference, so the result survives the next command that replaces the
  // interpreter result.
  return Obj(Tcl_GetObjResult(interp));
}

bool try_call(Tcl_Interp* interp, std::initializer_list<Obj> words) {
  try {
    call(interp, words);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

void set_var(Tcl_Interp* interp, const std::string& name, const Obj& value) {
  if (Tcl_SetVar2Ex(interp, name.c_str(), nullptr, value.get(),
                    TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr)
    throw Failure(Tcl_GetStringResult(interp));
}

std::string get_var(Tcl_Interp* interp, const std::string& name) {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (value == nullptr) throw Failure(Tcl_GetStringResult(interp));
  return to_utf8(value);
}

namespace {

using Action = std::function<void()>;
using CommandAction = std::function<std::string(const std::vector<std::string>&)>;

int run_command(ClientData data, Tcl_Interp* interp, int count, Tcl_Obj* const words[]) {
  try {
    std::vector<std::string> arguments;
    // words[0] is the command's own name and is skipped; any words Tcl appends, as a trace does,
    // arrive as arguments.
    for (int i = 1; i < count; ++i) arguments.push_back(to_utf8(words[i]));
    const std::string result = (*static_cast<CommandAction*>(data))(arguments);
    Tcl_SetObjResult(interp, new_string(result));
    return TCL_OK;
  } catch (const std::exception& e) {  // never let a C++ exception cross Tcl's C frames
    // The exception's text becomes the error message Tcl reports to the caller of the command.
    Tcl_SetObjResult(interp, new_string(e.what()));
    return TCL_ERROR;
  }
}

// Tcl calls this when the command is deleted or its interpreter goes away; it frees the action
// made in create_command.
void delete_command(ClientData data) { delete static_cast<CommandAction*>(data); }

// Posted actions run straight from the event loop, where no caller could take an exception;
// the last place left to tell of one is standard error.
void run_from_loop(const Action& action) {
  try {
    action();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

struct PostedEvent {
  Tcl_Event header;  // first, so Tcl can treat the event as a Tcl_Event
  Action* action;
};

int run_posted(Tcl_Event* event, int) {
  // Ownership moves into the unique_ptr, so the action is deleted when this function leaves.
  std::unique_ptr<Action> action(reinterpret_cast<PostedEvent*>(event)->action);
  run_from_loop(*action);
  return 1;  // handled: Tcl frees the event
}

}  // namespace

void create_command(Tcl_Interp* interp, const std::string& name,
                    std::function<std::string(const std::vector<std::string>&)> action) {
  // Tcl keeps the heap copy of the action and passes it back as ClientData on every call.
  Tcl_CreateObjCommand(interp, name.c_str(), run_command, new CommandAction(std::move(action)),
                       delete_command);
}

void create_command(Tcl_Interp* interp, const std::string& name, std::function<void()> action) {
  create_command(interp, name, [action = std::move(action)](const std::vector<std::string>&) {
    action();
    return std::string();
  });
}

void post_to_thread(Tcl_ThreadId ui_thread, std::function<void()> action) {
  // Tcl releases a handled event with ckfree, so the event's memory comes from ckalloc.
  auto* event = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
  event->header.proc = run_posted;
  event->header.nextPtr = nullptr;
  event->action = new Action(std::move(action));
  Tcl_ThreadQueueEvent(ui_thread, &event->header, TCL_QUEUE_TAIL);
  // Wakes the target thread if it is blocked waiting for events, so the queued event runs without
  // waiting for other activity.
  Tcl_ThreadAlert(ui_thread);
}

}  // namespace ombrix::tcl
