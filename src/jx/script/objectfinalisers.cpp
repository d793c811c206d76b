#include "jx/script/objectfinalisers.h"

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/object_rep.hpp>

#include "jx/script/debugguard.h"
#include "jx/script/scriptfinalisers.h"

namespace jx {
namespace objectfinalisers {

namespace {

/* The upvalues of the finaliser: the objects' metatable, callFinalize, and
   the member's name, kept so that a finaliser run while the state closes
   at the bound of its heap allocates nothing before the object is
   destroyed. */
const int kMetatable = lua_upvalueindex(1);
const int kCallFinalize = lua_upvalueindex(2);
const int kName = lua_upvalueindex(3);

/* Whether the object at 1 has a __finalize where luabind's lookup of a
   member finds one: in the object's own table (its environment), or in
   the table's metatable, its class's. A raw look, which runs nothing: a
   property found there is read by callFinalize. */
bool hasFinalize(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getfenv(L, 1);
  lua_pushvalue(L, kName);
  lua_rawget(L, -2);
  bool found = !lua_isnil(L, -1);
  if (!found && lua_getmetatable(L, -2)) {
    lua_pushvalue(L, kName);
    lua_rawget(L, -2);
    found = !lua_isnil(L, -1);
  }
  lua_settop(L, top);
  return found;
}

// The object's __finalize, looked up as luabind does, called with it.
int callFinalize(lua_State* L) {
  lua_settop(L, 1);
  lua_getfield(L, 1, "__finalize");
  if (lua_isnil(L, -1)) return 0;
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

/* The __gc of luabind's objects. Lua calls it with an object; a script
   with anything, should it find it: only an object with its metatable,
   so each once, is destroyed. */
int finaliseObject(lua_State* L) {
  if (!lua_getmetatable(L, 1) || !lua_rawequal(L, -1, kMetatable)) return 0;
  lua_settop(L, 1);
  auto* object = static_cast<luabind::detail::object_rep*>(lua_touserdata(L, 1));
  int failed = 0;
  if (hasFinalize(L)) {
    lua_pushvalue(L, kCallFinalize);
    // Its error waits until the object is destroyed.
    failed = scriptfinalisers::runFinaliser(L, 2, 1, scriptfinalisers::RETURN_ERRORS);
    if (failed) lua_replace(L, 2);
  }
  destroy(L, object, 1);
  return failed ? lua_error(L) : 0;
}

}  // namespace

void open(lua_State* L) {
  const luabind::detail::class_registry* classes = luabind::detail::class_registry::get_registry(L);
  if (!classes) return;
  // One metatable for the objects of every class, C++'s and Lua's.
  lua_rawgeti(L, LUA_REGISTRYINDEX, classes->cpp_instance());
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushliteral(L, "__gc");
  lua_pushvalue(L, -2);
  lua_pushcfunction(L, callFinalize);
  lua_pushliteral(L, "__finalize");
  lua_pushcclosure(L, finaliseObject, 3);
  debugguard::hideFinaliser(L, -1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void destroy(lua_State* L, luabind::detail::object_rep* object, int i) {
  object->release_dependency_refs(L);
  object->~object_rep();
  if (lua_touserdata(L, i) == object) {
    lua_pushnil(L);
    lua_setmetatable(L, i);
  }
}

}  // namespace objectfinalisers
}  // namespace jx
