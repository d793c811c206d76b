#include "jx/script/bindings.h"

#include <lua.hpp>
#include <luabind/open.hpp>
#include <luabind/scope.hpp>

#include "jx/script/bindings_detail.h"

namespace jx {

/* Native exceptions need no handler of ours: luabind's call path already
   turns std::logic_error, std::runtime_error, std::exception and thrown
   character strings into "<kind>: '<text>'" script errors, leaves the message
   of a failed Lua call (luabind::error) as it is, and reports anything else as
   "Unknown C++ exception". Registering a handler would change those texts. */
int loadLuaBindings(lua_State* L) {
  using namespace jx::bindings;
  luabind::open(L);

  luabind::module(L)[
    mathFunctions(),
    vectorFunctions(),
    vec3Class(),
    mat4Class(),
    quatClass()
  ];
  // A class names its bases at registration, so they must exist by then
  // (node before meshnode).
  luabind::module(L, "jx")[
    universeClass(),
    nodeClasses(),
    elementClasses(),
    meshClasses(),
    setClasses()
  ];
  luabind::module(L)[
    primitiveFactories()
  ];
  luabind::module(L, "jx")[
    meshOperators(),
    turtleClass()
  ];
  // Last the point distances into the global table.
  luabind::module(L)[
    geometryFunctions()
  ];
  return 0;
}

int debugFileAndLine(lua_State* L) {
  // The texts stay on the stack, so the pointers stay valid; nothing here
  // owns memory that an error of Lua's own would skip past.
  const char* msg = lua_tostring(L, -1);
  if (!msg)
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
  lua_Debug ar;
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "nSl", &ar))
    lua_pushfstring(L, " %s", msg);
  else if (ar.name)
    lua_pushfstring(L, "%s:%d(%s %s) %s", ar.short_src, ar.currentline, ar.namewhat, ar.name, msg);
  else
    lua_pushfstring(L, "%s:%d %s", ar.short_src, ar.currentline, msg);
  return 1;
}

}  // namespace jx
