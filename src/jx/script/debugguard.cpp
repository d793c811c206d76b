#include "jx/script/debugguard.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/finaliserrecord.h"
#include "jx/script/registry.h"
#include "jx/script/replacedfunctions.h"

namespace jx {
namespace debugguard {

using namespace finaliserrecord;

namespace {

// Why debug.getinfo does not hand out a function, by the number HIDDEN keeps.
enum Withheld { A_FINALISER = 1, A_METAMETHOD };
const char* const kWithheld[] = {
    nullptr,
    "a finaliser of the host's is not handed out (called by a script, it would let a finaliser run unwatched)",
    "a metamethod of the host's objects is not handed out (it takes its arguments for the objects it was made for, "
    "unchecked)",
};

const char* const kMadeByHost =
    "a userdata that newproxy did not make keeps its own metatable (a finaliser set there would run unwatched)";

// The function at index i (> 0) is not handed out by getInfo, for why.
void withhold(lua_State* L, int i, Withheld why) {
  pushField(L, HIDDEN);
  lua_pushvalue(L, i);
  lua_pushinteger(L, why);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  const int record = push(L);
  lua_newtable(L);
  for (const int meta : {SENTINEL_META, DYING_META, UNWATCHED_META}) {
    lua_rawgeti(L, record, meta);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "__gc");
      lua_pushinteger(L, A_FINALISER);
      lua_rawset(L, -4);
    }
    lua_pop(L, 1);
  }
  lua_rawseti(L, record, HIDDEN);
  lua_settop(L, top);
}

int setMetatable(lua_State* L) {
  const int t = lua_type(L, 2);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  lua_settop(L, 2);
  if (pushOwnerEnv(L, 1)) {
    // A file keeps the io library's metatable, as the other userdata of
    // the host keep theirs.
    if (t == LUA_TTABLE && hasMetatable(L, 3, FILE_ENV_META))
      return luaL_error(L, "debug.setmetatable: %s", kMadeByHost);
    // The io library takes a userdata of its files' metatable for a file
    // and reads the stream it holds, which a proxy has not.
    pushField(L, FILE_META);
    if (t == LUA_TTABLE && lua_rawequal(L, 2, -1))
      return luaL_error(L, "debug.setmetatable: the io library's metatable of files is for its files alone (it would "
                        "read a stream where a proxy holds none)");
    // Between its two finalisers the object's own metatable waits aside.
    if (hasMetatable(L, 1, DYING_META)) {
      lua_pushvalue(L, 2);
      lua_rawseti(L, 3, ENV_METATABLE);
      lua_pushboolean(L, 1);
      return 1;
    }
    lua_settop(L, 2);
  } else if (lua_type(L, 1) == LUA_TUSERDATA && t == LUA_TTABLE) {
    return luaL_error(L, "debug.setmetatable: %s", kMadeByHost);
  }
  lua_pushboolean(L, lua_setmetatable(L, 1));
  return 1;
}

int getMetatable(lua_State* L) {
  luaL_checkany(L, 1);
  lua_settop(L, 1);
  if (pushOwnerEnv(L, 1)) {
    if (hasMetatable(L, 1, DYING_META)) {
      lua_rawgeti(L, 2, ENV_METATABLE);
      return 1;
    }
    lua_settop(L, 1);
  } else if (lua_type(L, 1) == LUA_TUSERDATA) {
    return luaL_error(L,
                      "debug.getmetatable: a userdata the host made keeps its metatable to itself (a finaliser set "
                      "there would run unwatched)");
  }
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);
  return 1;
}

int getFenv(lua_State* L) {
  luaL_checkany(L, 1);
  if (!pushOwnerEnv(L, 1)) {
    lua_getfenv(L, 1);
    return 1;
  }
  lua_rawgeti(L, -1, ENV_SCRIPTS);
  // Lua gives a proxy the environment of newproxy, the globals it was
  // opened with: this function's own.
  if (lua_isnil(L, -1)) lua_pushvalue(L, LUA_ENVIRONINDEX);
  return 1;
}

int setFenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  if (pushOwnerEnv(L, 1)) {
    lua_pushvalue(L, 2);
    lua_rawseti(L, 3, ENV_SCRIPTS);
    lua_settop(L, 1);
    return 1;
  }
  if (lua_setfenv(L, 1) == 0) luaL_error(L, LUA_QL("setfenv") " cannot change environment of given object");
  return 1;
}

int getInfo(lua_State* L) {
  const int n = callLuasOwn(L, getInfo);
  if (n != 1 || !lua_istable(L, -1)) return n;
  lua_getfield(L, -1, "func");
  pushField(L, HIDDEN);
  lua_insert(L, -2);
  lua_rawget(L, -2);
  const lua_Integer why = lua_tointeger(L, -1);
  lua_pop(L, 2);
  if (why == A_FINALISER || why == A_METAMETHOD) return luaL_error(L, "debug.getinfo: %s", kWithheld[why]);
  return 1;
}

void hideFinaliser(lua_State* L, int i) { withhold(L, absIndex(L, i), A_FINALISER); }

void hideMetamethods(lua_State* L, int table) {
  table = absIndex(L, table);
  // A state without the record has Lua's own debug.getinfo.
  if (!exists(L)) return;
  lua_pushnil(L);
  while (lua_next(L, table)) {
    if (lua_iscfunction(L, -1)) withhold(L, lua_gettop(L), A_METAMETHOD);
    lua_pop(L, 1);
  }
}

int getRegistry(lua_State* L) {
  return luaL_error(L,
                    "debug.getregistry: the registry holds the host's own metatables and records (a finaliser set "
                    "there would run unwatched)");
}

}  // namespace debugguard
}  // namespace jx
