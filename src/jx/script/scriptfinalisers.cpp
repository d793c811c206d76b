#include "jx/script/scriptfinalisers.h"

#include <lua.hpp>

#include "jx/script/closing.h"
#include "jx/script/longcallwatch.h"
#include "jx/script/registry.h"
#include "jx/script/scripthooks.h"
#include "jx/script/watchedlibrary.h"

namespace jx {
namespace scriptfinalisers {

namespace {

// The registry key of a state's record: a table of these fields.
char recordKey;
enum {
  SENTINEL_META = 1,  // the sentinels' metatable, __gc: sentinelFinalise; holds DYING_META too
  DYING_META,         // a proxy's metatable between its two finalisers, __gc: finaliseProxy
  PROXY_METATABLES,   // Lua's own: the metatables newproxy(true) made, weak keys
  RUN,                // runFinaliser, first on the coroutine of every finaliser
  IDLE,               // a coroutine that ran a finaliser to its end, or nil
  kRecordFields = IDLE
};

// A proxy's environment table, its sentinel's too: these slots.
enum {
  ENV_PROXY = 1,   // the proxy, for its sentinel
  ENV_SENTINEL,    // kept alive by the proxy alone
  ENV_SCRIPTS,     // what debug.setfenv gave the proxy; nil: Lua's default
  ENV_METATABLE,   // the proxy's own metatable between its two finalisers
  kEnvSlots = ENV_METATABLE
};

/* Pushes the record, made before any function of this unit runs, and
   returns its index. */
int pushRecord(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) luaL_error(L, "the script host's record of finalisers is missing");
  return lua_gettop(L);
}

// Pushes the record's field.
void pushField(lua_State* L, int field) {
  pushRecord(L);
  lua_rawgeti(L, -1, field);
  lua_remove(L, -2);
}

// Whether the metatable of the value at i is the record's field.
bool hasMetatable(lua_State* L, int i, int field) {
  if (!lua_getmetatable(L, i)) return false;
  pushField(L, field);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

/* When the value at i (> 0) is a proxy, pushes its environment table and
   returns true; otherwise pushes nothing. */
bool pushProxyEnv(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TUSERDATA) return false;
  lua_getfenv(L, i);
  lua_rawgeti(L, -1, ENV_SENTINEL);
  const bool proxy = lua_type(L, -1) == LUA_TUSERDATA && hasMetatable(L, lua_gettop(L), SENTINEL_META);
  lua_pop(L, proxy ? 1 : 2);
  return proxy;
}

// The proxy at index proxy gets its sentinel, newer than it.
void attachSentinel(lua_State* L, int proxy, int record) {
  lua_createtable(L, kEnvSlots, 0);
  lua_pushvalue(L, proxy);
  lua_rawseti(L, -2, ENV_PROXY);
  lua_newuserdata(L, 0);
  lua_rawgeti(L, record, SENTINEL_META);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -2);
  lua_setfenv(L, -2);
  lua_rawseti(L, -2, ENV_SENTINEL);
  lua_setfenv(L, proxy);
}

/* The sentinel's __gc, called just before its proxy's own: a proxy whose
   metatable holds a __gc now (which Lua will call next) is given the dying
   metatable until then. A proxy whose metatable holds none keeps it: Lua
   will not finalise it, and another finaliser may still use it. */
int sentinelFinalise(lua_State* L) {
  lua_settop(L, 1);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 2, ENV_PROXY);
  if (!lua_getmetatable(L, 3)) return 0;
  lua_pushliteral(L, "__gc");
  lua_rawget(L, 4);
  if (lua_isnil(L, 5)) return 0;
  lua_pop(L, 1);
  lua_rawseti(L, 2, ENV_METATABLE);
  // The sentinels' metatable holds the dying one.
  lua_getmetatable(L, 1);
  lua_rawgeti(L, -1, DYING_META);
  lua_setmetatable(L, 3);
  return 0;
}

/* The first function of a finaliser's coroutine: calls the finaliser
   with the proxy. Returns nothing, or the finaliser's error: the coroutine
   returns either way and runs the next one. Being a native call, it makes
   a yield in the finaliser fail as Lua's own call of it does. */
int runFinaliser(lua_State* L) { return lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1; }

/* Whether coroutine co can run a finaliser: it has returned, and a script
   has left no hook of its own on it (a finaliser may keep the coroutine it
   runs in and set one). */
bool fit(lua_State* co) {
  lua_Debug ar;
  return lua_status(co) == 0 && lua_gettop(co) == 0 && lua_getstack(co, 0, &ar) == 0 && !scripthooks::has(co);
}

/* Pushes a coroutine for a finaliser: the idle one, taken (a finaliser
   run inside this one makes its own), or a new one. */
lua_State* pushCoroutine(lua_State* L, int record) {
  lua_rawgeti(L, record, IDLE);
  lua_State* co = lua_tothread(L, -1);
  if (co && fit(co)) {
    lua_pushnil(L);
    lua_rawseti(L, record, IDLE);
    return co;
  }
  lua_pop(L, 1);
  return closing::newThread(L);
}

/* The dying metatable's __gc: the proxy's own metatable back, and what its
   __gc holds now called with the proxy, as its finaliser. Inside a watched
   call it runs in a coroutine, which the watch's hook reaches; its error
   is raised again as Lua's own call would let it go, but a stop's: the
   call it stops ends at its next instruction (while the state closes, the
   finaliser alone). Elsewhere it is called as Lua calls it. */
int finaliseProxy(lua_State* L) {
  lua_settop(L, 1);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 2, ENV_METATABLE);
  lua_pushvalue(L, 3);
  lua_setmetatable(L, 1);
  lua_pushnil(L);
  lua_rawseti(L, 2, ENV_METATABLE);
  if (!lua_istable(L, 3)) return 0;
  lua_pushliteral(L, "__gc");
  lua_rawget(L, 3);
  if (lua_isnil(L, 4)) return 0;
  LongCallWatch* w = LongCallWatch::ofState(L);
  if (!w || !w->inCall()) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
  }
  const int record = pushRecord(L);
  lua_State* co = pushCoroutine(L, record);
  const int coroutine = lua_gettop(L);
  // The globals of the thread it runs for, as a new coroutine would have.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_xmove(L, co, 1);
  lua_replace(co, LUA_GLOBALSINDEX);
  lua_rawgeti(L, record, RUN);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, 4);
  lua_pushvalue(L, 1);
  // Nothing between these two may raise: the collector waits for the end.
  w->finaliserBegins();
  const int status = watchedResume(L, co, 2);
  const bool stopped = w->finaliserEnds(L);
  const bool failed = status != 0 || lua_gettop(co) > 0;
  if (failed && !stopped) lua_xmove(co, L, 1);
  if (status == 0) {
    lua_settop(co, 0);
    lua_pushvalue(L, coroutine);
    lua_rawseti(L, record, IDLE);
  }
  if (failed && !stopped) return lua_error(L);
  return 0;
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  lua_createtable(L, kRecordFields, 0);
  const int record = lua_gettop(L);
  // Neither metatable is handed to a script by getmetatable.
  const struct {
    int field;
    lua_CFunction gc;
  } metatables[] = {{SENTINEL_META, sentinelFinalise}, {DYING_META, finaliseProxy}};
  for (const auto& m : metatables) {
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, m.gc);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_rawseti(L, record, m.field);
  }
  lua_rawgeti(L, record, SENTINEL_META);
  lua_rawgeti(L, record, DYING_META);
  lua_rawseti(L, -2, DYING_META);
  lua_pop(L, 1);
  // Lua's newproxy keeps its list as its upvalue; a list of our own where
  // there is none.
  lua_getglobal(L, "newproxy");
  if (!lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1) || !lua_istable(L, -1)) {
    lua_settop(L, record);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  lua_rawseti(L, record, PROXY_METATABLES);
  lua_settop(L, record);
  lua_pushcfunction(L, runFinaliser);
  lua_rawseti(L, record, RUN);
  lua_newthread(L);
  lua_rawseti(L, record, IDLE);
  setRegistryValue(L, &recordKey);
  lua_settop(L, top);
}

int newProxy(lua_State* L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  const int record = pushRecord(L);
  if (lua_toboolean(L, 1)) {
    lua_rawgeti(L, record, PROXY_METATABLES);
    const int valid = lua_gettop(L);
    if (lua_isboolean(L, 1)) {
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_pushboolean(L, 1);
      lua_rawset(L, valid);
    } else {
      bool proxy = false;
      if (lua_getmetatable(L, 1)) {
        lua_rawget(L, valid);
        proxy = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
      }
      luaL_argcheck(L, proxy, 1, "boolean or proxy expected");
      lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    lua_settop(L, record);
  }
  attachSentinel(L, 2, record);
  lua_settop(L, 2);
  return 1;
}

int setMetatable(lua_State* L) {
  const int t = lua_type(L, 2);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  lua_settop(L, 2);
  if (pushProxyEnv(L, 1)) {
    // Between its two finalisers the proxy's own metatable waits aside.
    const bool dying = hasMetatable(L, 1, DYING_META);
    if (dying) {
      lua_pushvalue(L, 2);
      lua_rawseti(L, 3, ENV_METATABLE);
      lua_pushboolean(L, 1);
      return 1;
    }
    lua_settop(L, 2);
  } else if (lua_type(L, 1) == LUA_TUSERDATA && t == LUA_TTABLE) {
    return luaL_error(L,
                      "debug.setmetatable: a userdata that newproxy did not make keeps its own metatable "
                      "(a finaliser set there would run unwatched)");
  }
  lua_pushboolean(L, lua_setmetatable(L, 1));
  return 1;
}

int getFenv(lua_State* L) {
  luaL_checkany(L, 1);
  if (!pushProxyEnv(L, 1)) {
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
  if (pushProxyEnv(L, 1)) {
    lua_pushvalue(L, 2);
    lua_rawseti(L, 3, ENV_SCRIPTS);
    lua_settop(L, 1);
    return 1;
  }
  if (lua_setfenv(L, 1) == 0) luaL_error(L, LUA_QL("setfenv") " cannot change environment of given object");
  return 1;
}

}  // namespace scriptfinalisers
}  // namespace jx
