/*
 * Both ways of resuming a coroutine go through resumeFrom, which refuses one that is not suspended
 * and otherwise runs it by watchedResume, between the watch's resuming and resumed. A result of -1
 * leaves the error on top of L: resume returns it after false, wrapped raises it. The hook
 * functions keep no state here; they work out which thread is meant and pass stack indices to
 * scripthooks, and setHook records the hook before the watch settles that thread.
 */
#include "jx/script/watchedlibrary.h"

#include <cstring>

#include <lua.hpp>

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
      // A new coroutine still holds its function, so its top is 1; a finished one whose results
      // were moved off has 0.
      return lua_gettop(co) == 0 ? CO_DEAD : CO_SUSPENDED;  // or not begun
    }
    default:
      return CO_DEAD;
  }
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
  // Only the yielded or returned values are on co's stack now. The extra slot asked of L is for
  // resume's boolean.
  const int nres = lua_gettop(co);
  if (!lua_checkstack(L, nres + 1)) luaL_error(L, "too many results to resume");
  lua_xmove(co, L, nres);
  return nres;
}

int wrapped(lua_State* L) {
  const int r = resumeFrom(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
  if (r >= 0) return r;
  // True for numbers too, which the concatenation turns into text; other error values pass
  // unchanged.
  if (lua_isstring(L, -1)) {  // where the wrapped function was called
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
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

}  // namespace

int watchedResume(lua_State* L, lua_State* co, int narg) {
  lua_xmove(L, co, narg);
  // Carries L's count of nested C calls over to co, so that coroutines resuming one another still
  // meet Lua's limit.
  lua_setlevel(L, co);
  LongCallWatch* w = LongCallWatch::ofState(L);
  lua_State* before = w ? w->resuming(co) : nullptr;
  const int status = lua_resume(co, narg);
  if (w) w->resumed(L, before);
  return status;
}

namespace watched {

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
  // With r = 2 the stack ends a, b, true; inserting at -3 makes it true, a, b.
  lua_insert(L, -(r + 1));
  return r + 1;
}

int wrap(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, wrapped, 1);
  return 1;
}

int setHook(lua_State* L) {
  int arg;
  lua_State* T = hookThread(L, &arg);
  int mask = 0, count = 0;
  if (lua_isnoneornil(L, arg + 1)) {
    // Makes the index exist: a bare sethook() has arg 0, and index 1 becomes nil.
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

int getHook(lua_State* L) {
  int arg;
  hookThread(L, &arg);
  return scripthooks::push(L, arg);
}

}  // namespace watched
}  // namespace jx
