#ifndef JX_SCRIPT_OBJECTFINALISERS_H
#define JX_SCRIPT_OBJECTFINALISERS_H

/* luabind's objects (the script objects: vec3, meshes, sets, instances of
   classes written in Lua with luabind's `class`) call a member named
   __finalize from their finaliser, with hooks off: a script puts one on
   an object (an assignment, debug.setfenv), on its class or in a class of
   its own. The finaliser of every object is the host's: it looks the
   member up as luabind does, runs it where the long-call watch reaches it
   (scriptfinalisers::runFinaliser), then destroys the object as luabind
   does, also when the member fails or is stopped, and only then lets the
   member's error go. */

struct lua_State;

namespace luabind {
namespace detail {
class object_rep;
}
}  // namespace luabind

namespace jx {
namespace objectfinalisers {

/* Once luabind is open in L: the finaliser of luabind's objects. */
void open(lua_State* L);

/* Destroys object, the record of the script object at i, as luabind does,
   and takes the object's metatable off, so that no finaliser finds it
   again: not another's, should a script have put one at i meanwhile
   (debug.setlocal). */
void destroy(lua_State* L, luabind::detail::object_rep* object, int i);

}  // namespace objectfinalisers
}  // namespace jx

#endif
