/*
 * Remembers the hook function, mask and count a script asked for on a thread, and calls that
 * function when a hook event is passed in. The settings live in one registry table, which open
 * must make first: until then set stores nothing and lookups find no hook. Nothing here installs a
 * hook in Lua itself, so events reach the script's function only through forward, which filters
 * them by the stored mask.
 */
#include "jx/script/scripthooks.h"

#include <lua.hpp>

namespace jx {
namespace scripthooks {

namespace {

// The registry key of the record: threads to their hooks, weak in the
// threads, so a collected coroutine's hook goes with it.
char recordKey;

// A thread's entry: a table of these fields.
enum { FUNCTION = 1, MASK, COUNT, LEFT };

// Pushes the record.
void pushRecord(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the thread object at stack index thread of L, or L's own.
void pushThread(lua_State* L, int thread) {
  if (thread)
    lua_pushvalue(L, thread);
  else
    lua_pushthread(L);
}

// Pushes the entry of the thread at index thread (0: L), or nothing and
// false.
bool pushEntry(lua_State* L, int thread) {
  pushRecord(L);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  pushThread(L, thread);
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

int field(lua_State* L, int entry, int i) {
  lua_rawgeti(L, entry, i);
  const int v = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return v;
}

}  // namespace

void open(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// thread (unless 0) and func must not be relative to the top, since the record is pushed before
// they are read. A nil func stores nil, which removes the thread's entry.
void set(lua_State* L, int thread, int func, int mask, int count) {
  pushRecord(L);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  pushThread(L, thread);
  if (lua_isnil(L, func)) {
    lua_pushnil(L);
  } else {
    lua_createtable(L, 4, 0);
    lua_pushvalue(L, func);
    lua_rawseti(L, -2, FUNCTION);
    lua_pushinteger(L, mask);
    lua_rawseti(L, -2, MASK);
    lua_pushinteger(L, count);
    lua_rawseti(L, -2, COUNT);
    // The countdown starts at the full count, so setting a hook again restarts it.
    lua_pushinteger(L, count);
    lua_rawseti(L, -2, LEFT);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

Setting setting(lua_State* T) {
  Setting s;
  if (!pushEntry(T, 0)) return s;
  s.mask = field(T, lua_gettop(T), MASK);
  s.count = field(T, lua_gettop(T), COUNT);
  lua_pop(T, 1);
  return s;
}

bool has(lua_State* T) {
  if (!pushEntry(T, 0)) return false;
  lua_pop(T, 1);
  return true;
}

// A thread without a hook yields nil, an empty string and 0.
int push(lua_State* L, int thread) {
  int mask = 0, count = 0;
  if (pushEntry(L, thread)) {
    const int entry = lua_gettop(L);
    mask = field(L, entry, MASK);
    count = field(L, entry, COUNT);
    lua_rawgeti(L, entry, FUNCTION);
    lua_remove(L, entry);
  } else {
    lua_pushnil(L);
  }
  // The letters in Lua's order.
  char letters[4];
  int n = 0;
  if (mask & LUA_MASKCALL) letters[n++] = 'c';
  if (mask & LUA_MASKRET) letters[n++] = 'r';
  if (mask & LUA_MASKLINE) letters[n++] = 'l';
  lua_pushlstring(L, letters, n);
  lua_pushinteger(L, count);
  return 3;
}

void forward(lua_State* T, lua_Debug* ar) {
  static const char* const kEventNames[] = {"call", "return", "line", "count", "tail return"};
  if (!pushEntry(T, 0)) return;
  const int entry = lua_gettop(T);
  const int mask = field(T, entry, MASK);
  bool asked = false;
  switch (ar->event) {
    case LUA_HOOKCALL:
      asked = mask & LUA_MASKCALL;
      break;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
      asked = mask & LUA_MASKRET;
      break;
    case LUA_HOOKLINE:
      asked = mask & LUA_MASKLINE;
      break;
    case LUA_HOOKCOUNT:
      if (mask & LUA_MASKCOUNT) {
        const int count = field(T, entry, COUNT);
        // The slot's count may differ from the script's, so each event takes the slot's count off
        // what is left. With a script count of 1000 and a slot count of 300, left goes 700, 400,
        // 100, -200: the function is called and 800 remain. If one step overshoots a whole count
        // or more, the countdown starts afresh and the function is still called once.
        int left = field(T, entry, LEFT) - lua_gethookcount(T);
        if (left <= 0) {
          asked = true;
          left = left + count > 0 ? left + count : count;
        }
        lua_pushinteger(T, left);
        lua_rawseti(T, entry, LEFT);
      }
      break;
  }
  if (!asked) {
    lua_settop(T, entry - 1);
    return;
  }
  lua_rawgeti(T, entry, FUNCTION);
  lua_remove(T, entry);
  // The names are ordered by Lua's event numbers, which index them.
  lua_pushstring(T, kEventNames[ar->event]);
  if (ar->currentline >= 0)
    lua_pushinteger(T, ar->currentline);
  else
    lua_pushnil(T);
  // Unprotected, so an error in the script's function passes out through forward.
  lua_call(T, 2, 0);
}

}  // namespace scripthooks
}  // namespace jx
