#ifndef JX_BINDING_LUA_HEAP_H
#define JX_BINDING_LUA_HEAP_H

/* The allocator of a universe's Lua state: Lua's heap held to the
   universe's memory budget together with the native bytes the universe's
   objects hold, and bounded again while the state closes (closing.h).

   Lua raises "not enough memory" where its allocator refuses growth.
   Raised outside a protected call, that is Lua's panic, which ends the
   program; raised inside native code, it leaves by longjmp past what that
   code has made (a C++ object, a string, an exception being handled). So
   the heap refuses growth only to Lua code that runs inside a protected
   call the host made (protectedCall: the calls into the scripts, the
   collector's steps the host takes, the close), never to the host's own
   steps between them, and to a native function only past the budget:

   - Lua code: Lua's heap and what the objects hold (HeldCount) stay
     kReserve short of the budget; the reserve is for what runs after a
     refusal (the message handler's text, luabind's messages, the close);
   - a native function (luabind's entry point marks it: the build's copy of
     its make_function.hpp calls nativeCalls and nativeReturns) runs to its
     end within the whole budget; one that makes a script object asks
     requireRoomForObject first, where a C++ exception still unwinds what
     was made, and is refused where Lua code would be;
   - while the state closes (beginClosing): growth to half the least heap
     seen since for Lua code, three quarters for natives, short of the
     doubling at which Lua's own pacing would step the collector inside a
     finaliser. The owner's own bookkeeping then (ours) is neither refused
     nor counted by that bound.

   The budget counts each block as malloc takes it, kBlockOverhead more
   than Lua asks (a heap of small tables and strings takes a third more
   than Lua counts), so that what the program maps follows the budget. An
   allocation costs a few additions and a comparison.

   Seen by luabind's units and ours alike: the standard library and Lua
   only. */

#include <cstddef>
#include <memory>

extern "C" {
#include <lua.h>
}

namespace jx {

struct HeldCount;

class LuaHeap {
public:
  // Kept back from Lua code below the budget.
  static constexpr std::size_t kReserve = std::size_t(1) << 20;
  // malloc's size word and its rounding to 16, on average.
  static constexpr std::size_t kBlockOverhead = 16;

  // Who allocates now: the host between its calls, Lua code inside them,
  // or a native function the scripts called.
  enum class Mode { kHost, kScripts, kNative };

  LuaHeap();
  ~LuaHeap();
  LuaHeap(const LuaHeap&) = delete;
  LuaHeap& operator=(const LuaHeap&) = delete;

  /* The lua_Alloc: lua_newstate(allocate, heap). */
  static void* allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
  /* L's heap; null when L has another allocator. */
  static LuaHeap* of(lua_State* L) {
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == &allocate ? static_cast<LuaHeap*>(ud) : nullptr;
  }

  /* Held from now on to count's limit, beside its bytes; the heap keeps
     the count for as long as it lives. */
  void holdAgainst(std::shared_ptr<const HeldCount> count);

  /* What the allocator takes for Lua's heap, in bytes. */
  std::size_t bytes() const { return mTaken; }
  /* Bytes Lua code may still grow the heap by. */
  std::size_t room() const;

  Mode mode() const { return mMode; }
  /* Puts m in force; returns the mode it replaced. */
  Mode enter(Mode m) {
    const Mode before = mMode;
    mMode = m;
    mSlack = m == Mode::kNative ? 0 : kReserve;
    return before;
  }

  /* The close's bound on L, from here on. */
  void beginClosing(lua_State* L);
  /* No close's bound any more (the last finaliser's collections). */
  void endClosingBound() { mBounded = false; }
  // The owner's own bookkeeping while the state closes.
  bool ours = false;

private:
  bool refuses(std::size_t osize, std::size_t nsize, std::size_t grown) const;
  void* allocateInFull(void* ptr, std::size_t osize, std::size_t nsize);

  std::shared_ptr<const HeldCount> mCount;
  const HeldCount* mHeld;  // mCount's, read at every growth
  std::size_t mTaken = 0;  // as the allocator takes it
  Mode mMode = Mode::kHost;
  std::size_t mSlack = kReserve;  // kept back in this mode
  // The close's bound, in Lua's own count (its pacing reads that).
  bool mBounded = false;
  std::size_t mLua = 0;      // Lua's count while bounded
  std::size_t mOutside = 0;  // of mLua, the owner's own grown while bounded
  std::size_t mLeast = 0;    // the least the bound counted since it began
};

/* lua_pcall and lua_cpcall, with Lua code inside held to L's heap (its
   mode kScripts until they return). */
int protectedCall(lua_State* L, int nargs, int nresults, int errfunc);
int protectedCall(lua_State* L, lua_CFunction f, void* ud);

/* What a native function the scripts called puts aside while it runs. */
struct NativeMark {
  LuaHeap* heap;
  LuaHeap::Mode before;
};

/* At the start of a native function the scripts called: L's heap refuses
   it nothing short of the budget until nativeReturns, which it calls
   before it returns or raises its error. A native left by longjmp keeps
   its mode until the protected call around it returns. */
inline NativeMark nativeCalls(lua_State* L) {
  LuaHeap* h = LuaHeap::of(L);
  if (!h || h->mode() != LuaHeap::Mode::kScripts) return NativeMark{nullptr, LuaHeap::Mode::kHost};
  return NativeMark{h, h->enter(LuaHeap::Mode::kNative)};
}
inline void nativeReturns(NativeMark mark) {
  if (mark.heap) mark.heap->enter(mark.before);
}

/* Throws std::runtime_error "not enough memory" (Lua's own words, a string
   Lua keeps, so reporting it allocates nothing) when Lua code on L would
   be refused a script object's userdata now. */
void requireRoomForObject(lua_State* L);

/* Lua's heap of L in bytes, as its allocator takes it; Lua's own count for
   a state with another allocator. The one measure of it. */
std::size_t luaHeapBytes(lua_State* L);

}  // namespace jx

#endif
