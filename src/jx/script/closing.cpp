#include "jx/script/closing.h"

#include <algorithm>
#include <cstddef>

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/make_function.hpp>

#include "jx/binding/bounded_heap.h"
#include "jx/script/registry.h"

namespace jx {
namespace closing {

namespace {

// Registry keys: these variables' addresses.
char lastKey;     // the userdata whose finalizer runs last
char closeKey;    // the Close of a state inside close, as light userdata
char waitingKey;  // luabind's records and their finalizers, in turn

// Collections the last finalizer runs at most, each finalizing what the
// finalizers of the one before left behind.
const int kRounds = 8;

/* What close keeps while the state closes: the allocator's user data. A
   finalizer runs with Lua's step threshold at twice the heap it found,
   which is no less than the least heap since closing began: growth is
   refused at one and a half times that, so no finalizer reaches a step,
   and our own list and the coroutine a script's finalizer runs in (some
   hundreds of bytes each), never refused nor counted, have the rest. */
typedef BoundedHeap Close;

Close* current(lua_State* L) { return static_cast<Close*>(registryPointer(L, &closeKey)); }

std::size_t heapBytes(lua_State* L) {
  return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) << 10 | static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

}  // namespace

int collectGarbage(lua_State* L) {
  static const char* const names[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul", nullptr};
  static const int options[] = {LUA_GCSTOP, LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP, LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
  const int option = options[luaL_checkoption(L, 1, "collect", names)];
  const int arg = luaL_optint(L, 2, 0);
  const bool runs = option == LUA_GCCOLLECT || option == LUA_GCSTEP || option == LUA_GCRESTART;
  const int result = runs && isClosing(L) ? 0 : lua_gc(L, option, arg);
  if (option == LUA_GCCOUNT)
    lua_pushnumber(L, result + lua_gc(L, LUA_GCCOUNTB, 0) / lua_Number(1024));
  else if (option == LUA_GCSTEP)
    lua_pushboolean(L, result);
  else
    lua_pushnumber(L, result);
  return 1;
}

namespace {

/* The __gc of luabind's records (its only upvalue: luabind's own): while
   the state closes, the record is put on the list the last finalizer
   destroys, and stays alive for the scripts until then. */
int waitingFinalizer(lua_State* L) {
  Close* c = current(L);
  if (!c) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
  }
  c->ours = true;
  lua_pushlightuserdata(L, &waitingKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const int n = static_cast<int>(lua_objlen(L, -1));
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, n + 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_rawseti(L, -2, n + 2);
  lua_pop(L, 1);
  c->ours = false;
  return 0;
}

// The metatable on top of the stack: its __gc waits while closing.
void makeWait(lua_State* L) {
  lua_pushliteral(L, "__gc");
  lua_pushvalue(L, -1);
  lua_rawget(L, -3);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  lua_pushcclosure(L, waitingFinalizer, 1);
  lua_rawset(L, -3);
}

// The metatable of the userdata on top, which is popped, waits.
void makeWaitByUserdata(lua_State* L) {
  if (lua_getmetatable(L, -1)) {
    makeWait(L);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void noOp() {}

// Empties table t by raw assignments: no metamethod, no allocation.
void clear(lua_State* L, int t) {
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, t);
  }
}

int collectFn(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

/* Collects until a collection frees nothing more; true when the last one
   ran to its end, so that no finalizer is left pending. A finalizer's
   error ends a collection early; the next goes on with the rest. */
bool collectLeftovers(lua_State* L) {
  bool finished = false;
  std::size_t before = heapBytes(L);
  for (int round = 0; round < kRounds; ++round) {
    finished = lua_cpcall(L, collectFn, nullptr) == 0;
    if (!finished) {
      lua_pop(L, 1);
      continue;
    }
    const std::size_t after = heapBytes(L);
    if (after >= before) break;
    before = after;
  }
  return finished;
}

// luabind's records, in the order their finalizers came.
void destroyWaiting(lua_State* L) {
  lua_pushlightuserdata(L, &waitingKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const int list = lua_gettop(L);
  const int n = static_cast<int>(lua_objlen(L, list));
  for (int i = 1; i + 1 <= n; i += 2) {
    lua_rawgeti(L, list, i + 1);
    lua_rawgeti(L, list, i);
    lua_call(L, 1, 0);
  }
  lua_pop(L, 1);
}

/* The oldest userdata's __gc, so the last that lua_close runs: every script
   finalizer lua_close took has run, and nothing could start a collection
   that would have run this one sooner. */
int lastFinalizer(lua_State* L) {
  Close* c = current(L);
  if (!c) return 0;
  c->bounded = false;
  // What finalizers stored where the scripts reach it becomes garbage, and
  // is finalized while luabind's records still stand.
  clear(L, LUA_GLOBALSINDEX);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) clear(L, lua_gettop(L));
  lua_pop(L, 1);
  // Past the limit some finalizer may still be pending: it would run after
  // the records were destroyed, so they are left to lua_close unfinalized.
  if (collectLeftovers(L)) destroyWaiting(L);
  return 0;
}

}  // namespace

void open(lua_State* L) {
  lua_pushlightuserdata(L, &lastKey);
  lua_newuserdata(L, 0);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, lastFinalizer);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void guard(lua_State* L) {
  using namespace luabind::detail;
  for (char* tag : {&classes_tag, &classid_map_tag, &cast_graph_tag, &class_map_tag}) {
    lua_pushlightuserdata(L, tag);
    lua_rawget(L, LUA_REGISTRYINDEX);
    makeWaitByUserdata(L);
  }
  const class_registry* classes = class_registry::get_registry(L);
  for (int ref : {classes->cpp_class(), classes->lua_class()}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    makeWait(L);
    lua_pop(L, 1);
  }
  // Every function object shares one metatable: that of a new one.
  luabind::object fn = luabind::make_function(L, &noOp);
  fn.push(L);
  if (lua_getupvalue(L, -1, 1)) makeWaitByUserdata(L);
  lua_pop(L, 1);
}

void close(lua_State* L) {
  lua_pushlightuserdata(L, &waitingKey);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
  Close c{};
  c.alloc = lua_getallocf(L, &c.ud);
  c.bounded = true;
  lua_pushlightuserdata(L, &c);
  setRegistryValue(L, &closeKey);
  // From here on every allocation goes through the bounded heap, which
  // counts it: read Lua's count last.
  c.total = c.least = heapBytes(L);
  lua_setallocf(L, BoundedHeap::allocate, &c);
  lua_close(L);
}

bool isClosing(lua_State* L) { return current(L) != nullptr; }

lua_State* newThread(lua_State* L) {
  Close* c = current(L);
  if (c) c->ours = true;
  lua_State* T = lua_newthread(L);
  if (c) c->ours = false;
  return T;
}

}  // namespace closing
}  // namespace jx
