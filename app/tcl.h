#pragma once

#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A thin binding to the Tcl C API. Data reaches Tcl only as Tcl_Obj words of a command
// (Tcl_EvalObjv), never as script text, so a member named "[exec rm -rf ~]" stays a name.
namespace ombrix::tcl {

// Owns one reference to a Tcl_Obj.
class Obj {
 public:
  Obj() = default;
  explicit Obj(Tcl_Obj* obj);  // adds a reference
  Obj(const char* utf8);       // NOLINT: words of a command read best as plain strings
  Obj(const std::string& utf8);
  Obj(std::string_view utf8);
  Obj(int value);
  Obj(const Obj& other);
  Obj(Obj&& other) noexcept;
  Obj& operator=(Obj other) noexcept;
  ~Obj();

  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_ = nullptr;
};

// A Tcl list of the given words.
Obj list(const std::vector<Obj>& items);

// A Tcl string from UTF-8 text, and UTF-8 text from a Tcl string. The conversion goes through
// Tcl's encoding layer where Tcl's own form differs from UTF-8 (NUL, characters above U+FFFF).
Tcl_Obj* new_string(std::string_view utf8);
std::string to_utf8(Tcl_Obj* obj);

// The elements of a Tcl list.
std::vector<Obj> elements(Tcl_Interp* interp, const Obj& list_obj);

// Calls one command with these words in the global scope and gives its result. A Tcl error
// throws Failure with Tcl's message.
Obj call(Tcl_Interp* interp, std::initializer_list<Obj> words);
Obj call(Tcl_Interp* interp, const std::vector<Obj>& words);

// Calls one command for its effect alone, as cleanup does; false when Tcl reports an error.
bool try_call(Tcl_Interp* interp, std::initializer_list<Obj> words);

// Global variables.
void set_var(Tcl_Interp* interp, const std::string& name, const Obj& value);
std::string get_var(Tcl_Interp* interp, const std::string& name);

// Makes `name` a Tcl command that runs `action`; an exception it throws becomes a Tcl error.
void create_command(Tcl_Interp* interp, const std::string& name, std::function<void()> action);
// The same for an action that takes the command's words after its name as UTF-8 text and gives
// the command's result.
void create_command(Tcl_Interp* interp, const std::string& name,
                    std::function<std::string(const std::vector<std::string>&)> action);

// Runs `action` on the thread `ui_thread` at the next turn of its event loop. Safe from any
// thread. (An exception from either action can only be written to standard error.)
void post_to_thread(Tcl_ThreadId ui_thread, std::function<void()> action);

}  // namespace ombrix::tcl
