#include "jx/script/nativememory.h"

#include <algorithm>
#include <climits>

#include <lua.hpp>

#include "jx/binding/lua_heap.h"
#include "jx/script/registry.h"

namespace jx {
namespace bindings {

namespace {

// The registry key of the account: this variable's address.
char accountKey;

struct Step {
  int kilobytes;
  int finished;
};

int stepFn(lua_State* L) {
  Step* s = static_cast<Step*>(lua_touserdata(L, 1));
  s->finished = lua_gc(L, LUA_GCSTEP, s->kilobytes);
  return 0;
}

int collectFn(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

// A cycle of the collector ended: the account starts again, with an
// allowance of the heap it left.
void cycleFinished(lua_State* L, NativeAccount* a) {
  a->sinceCycle = 0;
  a->unstepped = 0;
  a->allowance = std::max(kNativeAllowance, luaHeapBytes(L));
}

}  // namespace

void openNativeAccount(lua_State* L) {
  NativeAccount* a = static_cast<NativeAccount*>(lua_newuserdata(L, sizeof(NativeAccount)));
  *a = NativeAccount{0, kNativeAllowance, 0, true, nullptr};
  setRegistryValue(L, &accountKey);
}

NativeAccount* nativeAccount(lua_State* L) { return static_cast<NativeAccount*>(registryPointer(L, &accountKey)); }

void chargeNative(lua_State* L, std::size_t bytes) {
  NativeAccount* a = nativeAccount(L);
  if (!a || !a->on) return;
  const std::size_t before = a->sinceCycle;
  a->sinceCycle += bytes;
  if (a->sinceCycle <= a->allowance) return;
  const bool wasDue = a->due();
  a->unstepped += a->sinceCycle - std::max(before, a->allowance);
  if (a->due() && !wasDue && a->wake) a->wake(L);
}

void payNative(lua_State* L) {
  NativeAccount* a = nativeAccount(L);
  if (!a || !a->due()) return;
  // Lua takes a step's size in kilobytes; the rest waits for the next one.
  Step s{static_cast<int>(std::min<std::size_t>(a->unstepped >> 10, INT_MAX)), 0};
  a->unstepped &= 1023;
  // The step may run finalisers, a script's among them (newproxy), and an
  // error there must not unwind into the script or the caller.
  if (protectedCall(L, stepFn, &s) != 0) lua_pop(L, 1);
  if (s.finished) cycleFinished(L, a);
}

void collectAfterRefusal(lua_State* L) {
  LuaHeap* h = LuaHeap::of(L);
  if (!h || !h->refusedSinceCollection()) return;
  h->collected();
  // The reserve is for what runs after a refusal: this is it.
  const LuaHeap::Mode before = h->enter(LuaHeap::Mode::kNative);
  if (lua_cpcall(L, collectFn, nullptr) != 0) lua_pop(L, 1);
  h->enter(before);
  if (NativeAccount* a = nativeAccount(L)) cycleFinished(L, a);
}

void setNativePacing(lua_State* L, bool on) {
  if (NativeAccount* a = nativeAccount(L)) a->on = on;
}

}  // namespace bindings
}  // namespace jx
