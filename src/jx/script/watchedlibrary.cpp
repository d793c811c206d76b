#include "jx/script/watchedlibrary.h"

#include <cstring>

#include <lua.hpp>

#include "jx/script/closing.h"
#include "jx/script/longcallwatch.h"
#include "jx/script/scripthooks.h"

namespace jx {

namespace {

// Coroutine states as coroutine.status names them, by Lua's own rule.
const char* const kCoroutineStates[] = {"running", "suspended", "normal", "dead"};
enum { CO_RUNNING, CO_SUSPENDED, CO_NORMAL, CO_DEAD };

int coroutineState(lua_State* L, lua_State* co) {
  if (L == co) return CO_RUNNING;
  switch (lua_status(co)) {
    case LUA_YIELD:
      return CO_SUSPENDED;
    case 0: {
      lua_Debug ar;
      if (lua_getstack(co, 0, &ar) > 0) return CO_NORMAL;  // it resumed another
      return lua_gettop(co) == 0 ? CO_DEAD : CO_SUSPENDED;  // or not begun
    }
    default:
      return CO_DEAD;
  }
}

/* lua_resume of co with narg arguments moved from L, with the watch
   following the call into co while it runs. */
int watchedResume(lua_State* L, lua_State* co, int narg) {
  lua_xmove(L, co, narg);
  lua_setlevel(L, co);
  LongCallWatch* w = LongCallWatch::ofState(L);
  lua_State* before = w ? w->resuming(co) : nullptr;
  const int status = lua_resume(co, narg);
  if (w) w->resumed(L, before);
  return status;
}

// Lua's own resume of co from L: the results' count, or -1 and the error
// on L's stack.
int resumeFrom(lua_State* L, lua_State* co, int narg) {
  const int state = coroutineState(L, co);
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  if (state != CO_SUSPENDED) {
    lua_pushfstring(L, "cannot resume %s coroutine", kCoroutineStates[state]);
    return -1;
  }
  const int status = watchedResume(L, co, narg);
  if (status != 0 && status != LUA_YIELD) {
    lua_xmove(co, L, 1);
    return -1;
  }
  const int nres = lua_gettop(co);
  if (!lua_checkstack(L, nres + 1)) luaL_error(L, "too many results to resume");
  lua_xmove(co, L, nres);
  return nres;
}

/* coroutine.resume: Lua's own arguments, results and messages; adds that
   the watch's timer hooks the coroutine while it runs, and a stopping
   call's hook is on it from its first instruction. */
int resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  const int r = resumeFrom(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(r + 1));
  return r + 1;
}

int wrapped(lua_State* L) {
  const int r = resumeFrom(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
  if (r >= 0) return r;
  if (lua_isstring(L, -1)) {  // where the wrapped function was called
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

/* coroutine.wrap: Lua's own (its function raises the coroutine's error
   with where it was called); resumes as coroutine.resume does. */
int wrap(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, wrapped, 1);
  return 1;
}

// The thread a debug function is about: its first argument if a thread
// (arg 1), else L (arg 0).
lua_State* hookThread(lua_State* L, int* arg) {
  if (lua_isthread(L, 1)) {
    *arg = 1;
    return lua_tothread(L, 1);
  }
  *arg = 0;
  return L;
}

int hookMask(const char* letters, int count) {
  int mask = 0;
  if (std::strchr(letters, 'c')) mask |= LUA_MASKCALL;
  if (std::strchr(letters, 'r')) mask |= LUA_MASKRET;
  if (std::strchr(letters, 'l')) mask |= LUA_MASKLINE;
  if (count > 0) mask |= LUA_MASKCOUNT;
  return mask;
}

/* debug.sethook([thread,] hook, mask [, count]): Lua's own arguments,
   errors and events; adds that the hook is the thread's own beside the
   watch's (scripthooks.h), so the watch never drops it, and a stopping
   call's hook stays on. */
int setHook(lua_State* L) {
  int arg;
  lua_State* T = hookThread(L, &arg);
  int mask = 0, count = 0;
  if (lua_isnoneornil(L, arg + 1)) {
    lua_settop(L, arg + 1);
  } else {
    const char* letters = luaL_checkstring(L, arg + 2);
    luaL_checktype(L, arg + 1, LUA_TFUNCTION);
    count = luaL_optint(L, arg + 3, 0);
    mask = hookMask(letters, count);
  }
  scripthooks::set(L, arg, arg + 1, mask, count);
  if (LongCallWatch* w = LongCallWatch::ofState(L)) w->settle(T);
  return 0;
}

/* debug.gethook([thread]): Lua's own answers (function, mask, count);
   adds that they are the thread's own hook's even while the watch's is
   in the slot. */
int getHook(lua_State* L) {
  int arg;
  hookThread(L, &arg);
  return scripthooks::push(L, arg);
}

// A stopping call's handler passes the error on; otherwise the script's.
int handler(lua_State* L) {
  LongCallWatch* w = LongCallWatch::ofState(L);
  if (w && w->stopping()) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

/* xpcall: Lua's own; adds that a stopping call's message handler is
   passed over (Lua runs the handler of an error raised in a hook with
   hooks off, so a loop in it could never be stopped). A native handler
   is Lua's own call, seeing the frames as Lua leaves them. */
int xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  if (lua_isfunction(L, 2) && !lua_iscfunction(L, 2)) lua_pushcclosure(L, handler, 1);
  lua_insert(L, 1);
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

/* A script's finaliser, the __gc of a proxy. Lua calls it with hooks off,
   so inside a watched call, the close of the state among them, it runs in
   a coroutine of its own, which the watch's hook reaches; its error is
   raised again as Lua's own call would let it go, but a stop's: the call
   it stops ends at its next instruction (while the state closes, the
   finaliser alone). Elsewhere it is called as Lua calls it. */
int finalise(lua_State* L) {
  LongCallWatch* w = LongCallWatch::ofState(L);
  if (!w || !w->inCall()) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
  }
  lua_State* co = closing::newThread(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_xmove(L, co, 1);
  lua_pushvalue(L, 1);
  // Nothing between these two may raise: the collector waits for the end.
  w->finaliserBegins();
  const int status = watchedResume(L, co, 1);
  const bool stopped = w->finaliserEnds(L);
  if (status != 0 && status != LUA_YIELD && !stopped) {
    lua_xmove(co, L, 1);
    return lua_error(L);
  }
  return 0;
}

// t[k] = v for a proxy's metatable: a script's __gc comes in wrapped.
int gcField(lua_State* L) {
  lua_settop(L, 3);
  if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "__gc") == 0 && lua_isfunction(L, 3) &&
      !lua_iscfunction(L, 3)) {
    lua_pushcclosure(L, finalise, 1);
  }
  lua_rawset(L, 1);
  return 0;
}

/* newproxy: Lua's own; adds that a Lua function set as __gc on a fresh
   proxy's metatable runs as finalise says. */
int newProxy(lua_State* L) {
  const bool fresh = lua_toboolean(L, 1) && lua_isboolean(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  if (fresh && lua_getmetatable(L, -1)) {
    lua_newtable(L);
    lua_pushcfunction(L, gcField);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
  return 1;
}

}  // namespace

void replaceWatchedFunctions(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getglobal(L, "newproxy");
  lua_pushcclosure(L, newProxy, 1);
  lua_setglobal(L, "newproxy");
  lua_pushcfunction(L, xpcall);
  lua_setglobal(L, "xpcall");
  lua_getglobal(L, "coroutine");
  lua_pushcfunction(L, resume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, wrap);
  lua_setfield(L, -2, "wrap");
  lua_getglobal(L, "debug");
  lua_pushcfunction(L, setHook);
  lua_setfield(L, -2, "sethook");
  lua_pushcfunction(L, getHook);
  lua_setfield(L, -2, "gethook");
  lua_settop(L, top);
}

}  // namespace jx
