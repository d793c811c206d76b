#ifndef JX_BINDING_REFUSAL_H
#define JX_BINDING_REFUSAL_H

/* How a bound function refuses an argument that a script gave it: one
   line that begins with the function's name. Seen by luabind's units
   through the number conversion, so it needs nothing but the standard
   library and Lua. */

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

}  // namespace jx

#endif
