#ifndef JX_SCRIPT_BINDINGS_H
#define JX_SCRIPT_BINDINGS_H

struct lua_State;

namespace jx {

/* Registers the whole script interface in L: the math functions and value
   classes in the global table, the scene and mesh classes in the table jx.
   Called once per state, after the standard libraries are opened and before
   the universe registers its message handler. Returns 0. */
int loadLuaBindings(lua_State* L);

/* A message handler: the error message on top of the stack becomes
   "<source>:<line>(<namewhat> <name>) <message>" for call level 1, the name
   part only when the function's name is known. */
int debugFileAndLine(lua_State* L);

}  // namespace jx

#endif
