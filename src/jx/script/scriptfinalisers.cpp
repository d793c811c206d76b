#include "jx/script/scriptfinalisers.h"

#include <lua.hpp>

#include "jx/script/closing.h"
#include "jx/script/filesentinels.h"
#include "jx/script/finaliserrecord.h"
#include "jx/script/longcallwatch.h"
#include "jx/script/scripthooks.h"
#include "jx/script/watchedlibrary.h"

namespace jx {
namespace scriptfinalisers {

using namespace finaliserrecord;

namespace {

/* The upvalues of the sentinels' and the dying metatable's finalisers:
   their own metatable, and the name they look up, made once (Lua would
   otherwise look the string up anew for every object collected). */
const int kOwnMetatable = lua_upvalueindex(1);
const int kGcName = lua_upvalueindex(2);

/* The sentinel's __gc, called just before its object's own: an object
   whose metatable holds a __gc now (which Lua will call next) that is not
   Lua's own is given the dying metatable until then. An object whose
   metatable holds none keeps it: Lua will not finalise it, and another
   finaliser may still use it. */
int sentinelFinalise(lua_State* L) {
  lua_settop(L, 1);
  lua_pushvalue(L, kOwnMetatable);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 3, ENV_OBJECT);
  if (!lua_getmetatable(L, 4)) return 0;
  lua_pushvalue(L, kGcName);
  lua_rawget(L, 5);
  // The io library's __gc is a C function; most of the scripts' are not.
  if (lua_isnil(L, 6) || (lua_iscfunction(L, 6) && filesentinels::luasOwn(L, 2, 3, 6))) return 0;
  lua_pop(L, 1);
  lua_rawseti(L, 3, ENV_METATABLE);
  lua_rawgeti(L, 2, DYING_META);
  lua_setmetatable(L, 4);
  return 0;
}

/* The first function of a finaliser's coroutine: calls the finaliser
   with the object. Returns nothing, or the finaliser's error: the
   coroutine returns either way and runs the next one. Being a native
   call, it makes a yield in the finaliser fail as Lua's own call of it
   does. A script reaches it too (debug.getinfo of the finaliser's caller):
   called with fewer values, the pcall would take its function from below
   the frame, a register of the caller's. */
int runInCoroutine(lua_State* L) {
  if (lua_gettop(L) != 2) return 0;
  return lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1;
}

/* Whether coroutine co can run a finaliser: it has returned, and a script
   has left no hook of its own on it (a finaliser may keep the coroutine it
   runs in and set one). */
bool fit(lua_State* co) {
  lua_Debug ar;
  return lua_status(co) == 0 && lua_gettop(co) == 0 && lua_getstack(co, 0, &ar) == 0 && !scripthooks::has(co);
}

/* Pushes a coroutine for a finaliser: the idle one while it is fit (a
   finaliser run inside it finds it running, so unfit, and makes its
   own), or a new one, made true, to be the idle one once it has run its
   finaliser to the end. */
lua_State* pushCoroutine(lua_State* L, int record, bool* made) {
  lua_rawgeti(L, record, IDLE);
  lua_State* co = lua_tothread(L, -1);
  *made = !co || !fit(co);
  if (!*made) return co;
  lua_pop(L, 1);
  return closing::newThread(L);
}

/* The dying metatable's __gc: the object's own metatable back, and what
   its __gc holds now run as its finaliser. Lua alone calls it, with a
   dying object: no route hands it to a script (the metatable hides
   itself, debug.getinfo withholds the function). */
int finaliseDying(lua_State* L) {
  lua_settop(L, 1);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 2, ENV_METATABLE);
  lua_pushvalue(L, 3);
  lua_setmetatable(L, 1);
  lua_pushnil(L);
  lua_rawseti(L, 2, ENV_METATABLE);
  if (!lua_istable(L, 3)) return 0;
  lua_pushvalue(L, kGcName);
  lua_rawget(L, 3);
  if (lua_isnil(L, 4)) return 0;
  // The object and its finaliser alone on the stack the script may read.
  lua_replace(L, 2);
  lua_settop(L, 2);
  runFinaliser(L, 2, 1, RAISE_ERRORS);
  return 0;
}

/* Pushes a new metatable of the host's (finaliserrecord.h) whose __gc is
   gc with the upvalues kOwnMetatable and kGcName. */
void pushFinalisingMetatable(lua_State* L, lua_CFunction gc) {
  pushHostMetatable(L, gc);
  lua_pushliteral(L, "__gc");
  lua_pushvalue(L, -2);
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, gc, 2);
  lua_rawset(L, -3);
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  const int record = create(L);
  // Neither metatable is handed to a script by getmetatable.
  pushFinalisingMetatable(L, sentinelFinalise);
  lua_rawseti(L, record, SENTINEL_META);
  pushFinalisingMetatable(L, finaliseDying);
  lua_rawseti(L, record, DYING_META);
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
  lua_pushcfunction(L, runInCoroutine);
  lua_rawseti(L, record, RUN);
  lua_newthread(L);
  lua_rawseti(L, record, IDLE);
  lua_settop(L, top);
}

int newProxy(lua_State* L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  const int record = push(L);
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
  lua_createtable(L, kEnvSlots, 0);
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, ENV_OBJECT);
  attachSentinel(L, 2, lua_gettop(L), record);
  lua_settop(L, 2);
  return 1;
}

int runFinaliser(lua_State* L, int function, int object, Errors errors) {
  LongCallWatch* w = LongCallWatch::ofState(L);
  if (!w || !w->inCall()) {
    lua_pushvalue(L, function);
    lua_pushvalue(L, object);
    if (errors == RAISE_ERRORS) {
      lua_call(L, 1, 0);
      return 0;
    }
    return lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1;
  }
  const int record = push(L);
  bool made = false;
  lua_State* co = pushCoroutine(L, record, &made);
  // The globals of the thread it runs for, as a new coroutine would have.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_xmove(L, co, 1);
  lua_replace(co, LUA_GLOBALSINDEX);
  lua_rawgeti(L, record, RUN);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, function);
  lua_pushvalue(L, object);
  // The record off the stack that the finaliser may read.
  lua_remove(L, record);
  const int coroutine = lua_gettop(L) - 2;
  // Nothing between these two may raise: the collector waits for the end.
  w->finaliserBegins();
  const int status = watchedResume(L, co, 2);
  const bool stopped = w->finaliserEnds(L);
  const bool failed = status != 0 || lua_gettop(co) > 0;
  if (failed && !stopped) lua_xmove(co, L, 1);
  if (status == 0) {
    lua_settop(co, 0);
    if (made) {
      push(L);
      lua_pushvalue(L, coroutine);
      lua_rawseti(L, -2, IDLE);
      lua_pop(L, 1);
    }
  }
  lua_remove(L, coroutine);
  if (failed && !stopped && errors == RAISE_ERRORS) lua_error(L);
  return failed && !stopped ? 1 : 0;
}

}  // namespace scriptfinalisers
}  // namespace jx
