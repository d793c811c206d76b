#ifndef JX_BINDING_REFUSAL_H
#define JX_BINDING_REFUSAL_H

/* How a bound function refuses an argument that a script gave it: one
   line that begins with the function's name. Seen by luabind's units
   through the number conversion, so it needs nothing but the standard
   library and Lua. */

#include <stdexcept>
#include <string>

extern "C" {
#include <lua.h>
}

namespace jx {

/* The name luabind registered the running function under (a method's or a
   global's own name, whatever the caller calls it; a constructor's class);
   else the name Lua's debug information gives the call; else "?". */
std::string runningFunctionName(lua_State* L);

/* Raises the script error "<function>: <what>", the function named as by
   runningFunctionName, thrown as std::runtime_error so that the bound call
   reports it as any native failure. */
[[noreturn]] void refuseArgument(lua_State* L, const std::string& what);

/* The text of a native refusal after "<name>: ", or null when it does not
   begin so. */
const char* afterName(const char* text, const char* name);

/* Runs f, a native command that names itself in its refusals by one of its
   script names (set_scale), where the script may have called another
   (setScale): a std::runtime_error from f that begins "<native>: " is
   raised again by refuseArgument, naming the function the script called.
   Any other exception passes as it is. */
template <class F>
auto asCalled(lua_State* L, const char* native, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::runtime_error& e) {
    const char* rest = afterName(e.what(), native);
    if (!rest) throw;
    refuseArgument(L, rest);
  }
}

}  // namespace jx

#endif
