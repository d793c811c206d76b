/*
 * Keeps one table per Lua state in the registry, under the address of a static, and reads it raw
 * so that no metamethod runs. An object and its sentinel share one environment table, and the
 * sentinel in that table is what marks the object as an owner later.
 */
#include "jx/script/finaliserrecord.h"

#include <lua.hpp>

#include "jx/script/registry.h"

namespace jx {
namespace finaliserrecord {

namespace {

// The registry key of a state's record.
char recordKey;

}  // namespace

int create(lua_State* L) {
  lua_createtable(L, kRecordFields, 0);
  lua_pushvalue(L, -1);
  setRegistryValue(L, &recordKey);
  return lua_gettop(L);
}

bool exists(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool recorded = lua_istable(L, -1);
  lua_pop(L, 1);
  return recorded;
}

// The index returned is absolute, so it stays valid while callers push more.
int push(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) luaL_error(L, "the script host's record of finalisers is missing");
  return lua_gettop(L);
}

void pushField(lua_State* L, Field field) {
  push(L);
  lua_rawgeti(L, -1, field);
  lua_remove(L, -2);
}

bool hasMetatable(lua_State* L, int i, Field field) {
  if (!lua_getmetatable(L, i)) return false;
  pushField(L, field);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

// On success one pop drops the sentinel and leaves the environment; otherwise two pops restore the
// stack.
bool pushOwnerEnv(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TUSERDATA) return false;
  lua_getfenv(L, i);
  lua_rawgeti(L, -1, ENV_SENTINEL);
  const bool owner = lua_type(L, -1) == LUA_TUSERDATA && hasMetatable(L, lua_gettop(L), SENTINEL_META);
  lua_pop(L, owner ? 1 : 2);
  return owner;
}

// Lua 5.1 finalises in reverse order of creation, so the newer sentinel goes first when both die
// in one cycle. The indices must be absolute, as pushes here would shift relative ones.
void attachSentinel(lua_State* L, int object, int env, int record) {
  lua_newuserdata(L, 0);
  lua_rawgeti(L, record, SENTINEL_META);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, env);
  lua_setfenv(L, -2);
  lua_rawseti(L, env, ENV_SENTINEL);
  lua_pushvalue(L, env);
  lua_setfenv(L, object);
}

// False suffices for __metatable: getmetatable returns any value there but nil.
void pushHostMetatable(lua_State* L, lua_CFunction gc) {
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
}

}  // namespace finaliserrecord
}  // namespace jx
