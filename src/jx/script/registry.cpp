/*
 * Reads and writes registry entries by raw access under light userdata keys, and makes stack
 * indices absolute.
 */
#include "jx/script/registry.h"

#include <lua.hpp>

namespace jx {

void* registryPointer(lua_State* L, const void* key) {
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  void* p = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return p;
}

// With 5 values on the stack, -1 gives 5 - 1 + 1 = 5.
int absIndex(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

void setRegistryValue(lua_State* L, const void* key) {
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace jx
