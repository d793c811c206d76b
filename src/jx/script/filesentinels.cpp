#include "jx/script/filesentinels.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/finaliserrecord.h"
#include "jx/script/registry.h"

namespace jx {
namespace filesentinels {

using namespace finaliserrecord;

namespace {

/* The __close of a file's own environment, which the io library calls as
   a C function from the file's frame (closing it, or collecting it): the
   close function of the environment Lua gave the file, or a script since,
   looked up and called as the io library would with that one on top.
   What is no C function is refused, where the io library would call it
   through a null pointer. */
int closeFile(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getfenv(L, 1);
  lua_rawgeti(L, -1, ENV_SCRIPTS);
  lua_remove(L, -2);
  lua_getfield(L, -1, "__close");
  const lua_CFunction close = lua_tocfunction(L, -1);
  if (!close) {
    if (lua_isfunction(L, -1)) lua_pushliteral(L, "a Lua function");
    else lua_pushfstring(L, "a %s value", luaL_typename(L, -1));
    return luaL_error(L, "a file's close function (__close in its environment) is %s, where the io library calls a C "
                      "function", lua_tostring(L, -1));
  }
  lua_replace(L, top);
  lua_replace(L, top - 1);
  return close(L);
}

/* The __gc of a file that did not get its sentinel: closed with the close
   function of its kind, and left without a metatable. */
int closeUnwatched(lua_State* L) {
  lua_settop(L, 1);
  if (!hasMetatable(L, 1, UNWATCHED_META)) return 0;
  pushField(L, FILE_META);
  lua_setmetatable(L, 1);
  pushField(L, FILE_CLOSERS);
  lua_getfenv(L, 1);
  lua_rawget(L, 2);
  const lua_CFunction close = lua_tocfunction(L, -1);
  lua_settop(L, 1);
  // The io library's files hold their FILE*, null once closed.
  if (close && *static_cast<void**>(lua_touserdata(L, 1))) close(L);
  lua_settop(L, 1);
  lua_pushnil(L);
  lua_setmetatable(L, 1);
  return 0;
}

/* The io library's records of its files: its metatable, its __gc, and
   the close function kept in the environment of each kind of file (of
   io.open's, io.popen's, and the standard files'). Fields stay nil
   without it. */
void recordFiles(lua_State* L, int record) {
  luaL_getmetatable(L, LUA_FILEHANDLE);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "__gc");
  lua_rawseti(L, record, FILE_GC);
  lua_rawseti(L, record, FILE_META);
  lua_newtable(L);
  const int closers = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "io");
  const int io = lua_gettop(L);
  for (const char* kind : {"open", "popen", "stdout"}) {
    if (!lua_istable(L, io)) break;
    lua_getfield(L, io, kind);
    if (!lua_isnil(L, -1)) {
      lua_getfenv(L, -1);
      lua_getfield(L, -1, "__close");
      if (lua_iscfunction(L, -1)) {
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, closers);
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, closers);
      }
    }
    lua_settop(L, io);
  }
  lua_settop(L, closers);
  lua_rawseti(L, record, FILE_CLOSERS);
  pushHostMetatable(L, closeUnwatched);
  lua_rawseti(L, record, UNWATCHED_META);
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, closeFile);
  lua_setfield(L, -2, "__close");
  lua_setfield(L, -2, "__index");
  lua_rawseti(L, record, FILE_ENV_META);
  // What the sentinels look at, on their own metatable.
  lua_rawgeti(L, record, SENTINEL_META);
  for (const int field : {FILE_GC, FILE_CLOSERS}) {
    lua_rawgeti(L, record, field);
    lua_rawseti(L, -2, field);
  }
  lua_pop(L, 1);
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  recordFiles(L, push(L));
  lua_settop(L, top);
}

void watchFile(lua_State* L, int i) {
  i = absIndex(L, i);
  if (lua_type(L, i) != LUA_TUSERDATA) return;
  const int top = lua_gettop(L);
  const int record = push(L);
  lua_rawgeti(L, record, FILE_META);
  const int fileMeta = top + 2;
  lua_rawgeti(L, record, FILE_ENV_META);
  const int envMeta = top + 3;
  // Only a file of the io library's metatable not watched yet: one whose
  // environment is ours already has its sentinel.
  lua_getfenv(L, i);
  const bool ownEnv = lua_getmetatable(L, -1) && lua_rawequal(L, -1, envMeta);
  lua_settop(L, envMeta);
  if (ownEnv || !lua_getmetatable(L, i) || !lua_rawequal(L, -1, fileMeta)) {
    lua_settop(L, top);
    return;
  }
  lua_pop(L, 1);
  lua_rawgeti(L, record, UNWATCHED_META);
  lua_setmetatable(L, i);
  lua_createtable(L, kEnvSlots, 0);
  const int env = lua_gettop(L);
  lua_pushvalue(L, envMeta);
  lua_setmetatable(L, env);
  lua_pushvalue(L, i);
  lua_rawseti(L, env, ENV_OBJECT);
  lua_getfenv(L, i);
  lua_rawseti(L, env, ENV_SCRIPTS);
  attachSentinel(L, i, env, record);
  lua_pushvalue(L, fileMeta);
  lua_setmetatable(L, i);
  lua_settop(L, top);
}

bool luasOwn(lua_State* L, int sentinelMeta, int env, int gc) {
  const int top = lua_gettop(L);
  lua_rawgeti(L, sentinelMeta, FILE_GC);
  bool own = lua_rawequal(L, -1, gc) != 0;
  if (own) {
    lua_rawgeti(L, env, ENV_SCRIPTS);
    own = lua_istable(L, -1);
  }
  if (own) {
    lua_rawgeti(L, sentinelMeta, FILE_CLOSERS);
    lua_pushliteral(L, "__close");
    lua_rawget(L, -3);
    lua_rawget(L, -2);
    own = lua_type(L, -1) == LUA_TBOOLEAN;
  }
  lua_settop(L, top);
  return own;
}

}  // namespace filesentinels
}  // namespace jx
