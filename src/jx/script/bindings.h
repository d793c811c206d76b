#ifndef JX_SCRIPT_BINDINGS_H
#define JX_SCRIPT_BINDINGS_H

struct lua_State;

namespace jx {

/* Registers the whole script interface in L. Called by the universe after the
   standard libraries are opened, before the message handler is registered. */
void loadLuaBindings(lua_State* L);

}  // namespace jx

#endif
