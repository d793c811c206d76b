#include "jx/script/bindings.h"

#include <string>

#include <lua.hpp>
#include <luabind/luabind.hpp>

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
  // meshnode names node as its base, so node comes first.
  luabind::module(L, "jx")[
    universeClass(),
    nodeClasses(),
    meshClasses()
  ];
  luabind::module(L)[
    primitiveFactories()
  ];
  return 0;
}

int debugFileAndLine(lua_State* L) {
  std::string msg;
  if (const char* s = lua_tostring(L, -1))
    msg = s;
  else
    msg = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";

  std::string text;
  lua_Debug ar;
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "nSl", &ar)) {
    text = ar.short_src;
    text += ":" + std::to_string(ar.currentline);
    if (ar.name)
      text += std::string("(") + (ar.namewhat ? ar.namewhat : "") + " " + ar.name + ")";
  }
  text += " " + msg;
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

}  // namespace jx
