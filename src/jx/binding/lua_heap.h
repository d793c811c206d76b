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
   - a script object's native blocks beyond its userdata (luabind's holder,
     where the userdata's buffer is too small for it, and the C++ object
     the holder owns: a vec3 takes two) count on the heap for as long as
     the object lives (ObjectBytes): uncounted, a table of vec3s mapped
     twice what the budget saw, and a cap ended the program first;
   - while the state closes (beginClosing): growth to half the least heap
     seen since for Lua code, three quarters for natives, short of the
     doubling at which Lua's own pacing would step the collector inside a
     finaliser. The owner's own bookkeeping then (ours) is neither refused
     nor counted by that bound.

   Where the machine limits what the program maps (the count's
   MachineRoom), growth is also held to what it lets the program map, read
   each kMachineStep of growth: the count cannot see every block a script
   makes the program map (a handle a position keeps after its script
   object went, the mesh's list of handles, malloc's fragments), and past
   the machine's limit every allocation fails, the host's too.

   After a refusal the heap is full of what only a collection frees (a
   table the script let go of, the native memory of its objects), and
   Lua 5.1 collects only as it allocates: the next call into the scripts
   collects first (refusedSinceCollection, nativememory.h).

   The budget counts each block as malloc takes it, kBlockOverhead more
   than Lua asks (a heap of small tables and strings takes a third more
   than Lua counts), so that what the program maps follows the budget. An
   allocation costs a few additions and a comparison.

   Seen by luabind's units and ours alike: the standard library and Lua
   only. */

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <type_traits>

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
  // Growth between two readings of the machine's room, where it limits.
  static constexpr std::size_t kMachineStep = std::size_t(64) << 10;

  // Who allocates now: the host between its calls, Lua code inside them,
  // or a native function the scripts called.
  enum class Mode { kHost, kScripts, kNative };

  LuaHeap();
  ~LuaHeap();
  LuaHeap(const LuaHeap&) = delete;
  LuaHeap& operator=(const LuaHeap&) = delete;

  /* What malloc takes for a block of n bytes (none for none). */
  static constexpr std::size_t taken(std::size_t n) { return n ? n + kBlockOverhead : 0; }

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

  /* What the allocator takes for Lua's heap, with the script objects'
     native blocks, in bytes. */
  std::size_t bytes() const { return mTaken; }
  /* A script object's native blocks, as taken (ObjectBytes). */
  void holdObject(std::size_t bytes) { mTaken += bytes; }
  void releaseObject(std::size_t bytes) { mTaken -= bytes; }
  /* Bytes Lua code may still grow the heap by, by the budget. */
  std::size_t room() const;
  /* Whether Lua code may be given bytes more now, by the budget and the
     machine (a script object's native blocks). */
  bool admits(std::size_t bytes);

  /* Lua code or a script object was refused memory since the last time
     collected() was called. */
  bool refusedSinceCollection() const { return mRefused; }
  void collected() { mRefused = false; }
  void noteRefusal() { mRefused = true; }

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
  bool refuses(std::size_t osize, std::size_t nsize, std::size_t grown);
  // Whether the machine lets the program map bytes more over used now;
  // moves the next reading kMachineStep on when it does.
  bool machineAdmits(std::size_t used, std::size_t bytes);
  void* allocateInFull(void* ptr, std::size_t osize, std::size_t nsize);

  std::shared_ptr<const HeldCount> mCount;
  const HeldCount* mHeld;  // mCount's, read at every growth
  std::size_t mTaken = 0;  // as the allocator takes it
  Mode mMode = Mode::kHost;
  std::size_t mSlack = kReserve;  // kept back in this mode
  // The count (taken and held) past which the machine is read next; none
  // where it does not limit.
  std::size_t mMachineLine = std::size_t(-1);
  bool mRefused = false;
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

/* The native blocks of one script object, held on its state's heap while
   the object lives: a member of luabind's object record (the build's copy
   of object_rep.hpp), so that the record's destruction, by whatever route,
   gives them back. */
class ObjectBytes {
public:
  ObjectBytes() = default;
  ObjectBytes(const ObjectBytes&) = delete;
  ObjectBytes& operator=(const ObjectBytes&) = delete;
  ~ObjectBytes() {
    if (mHeap) mHeap->releaseObject(mBytes);
  }
  /* The object holds bytes (objectBytes) on heap from now on (none for a
     state with another allocator). */
  void hold(LuaHeap* heap, std::size_t bytes) {
    if (mHeap || !heap) return;
    mHeap = heap;
    mBytes = bytes;
    heap->holdObject(bytes);
  }

private:
  LuaHeap* mHeap = nullptr;
  std::size_t mBytes = 0;
};

/* What a script object's native blocks of these sizes take (0: no block). */
constexpr std::size_t objectBytes(std::initializer_list<std::size_t> blocks) {
  std::size_t sum = 0;
  for (std::size_t b : blocks) sum += LuaHeap::taken(b);
  return sum;
}

/* The count block a shared pointer made from a new object takes. */
constexpr std::size_t kSharedCountBytes = 3 * sizeof(void*);

/* The C++ object a script object's holder of pointer P holds, by what it
   takes: none for a plain pointer (the script does not own what it points
   at); the object for a pointer that owns it alone (a value handed to the
   script); the object and its count block for a shared one (a handle, a
   set, a mesh), counted whole for each script object that holds it: most
   are made for the script (a handle), and one shared with a node is
   counted on the safe side until the script lets go of it. */
template <class P, class = void>
struct OwnedPointee {
  static constexpr std::size_t size = 0;
  static constexpr std::size_t count = 0;
};
template <class P>
struct OwnedPointee<P, std::void_t<typename P::element_type>> {
  static constexpr std::size_t size = sizeof(typename P::element_type);
  static constexpr std::size_t count = kSharedCountBytes;
};
template <class T, class D>
struct OwnedPointee<std::unique_ptr<T, D>, void> {
  static constexpr std::size_t size = sizeof(T);
  static constexpr std::size_t count = 0;
};
// luabind's own build hands values out in auto_ptrs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
template <class T>
struct OwnedPointee<std::auto_ptr<T>, void> {
  static constexpr std::size_t size = sizeof(T);
  static constexpr std::size_t count = 0;
};
#pragma GCC diagnostic pop

/* Called for each C++ object a script's constructor made, once the script
   object holds it (the build's copy of luabind's constructor.hpp). A class
   whose objects hold native memory from the start (a turtle's first
   profile) declares madeByConstructor(lua_State*, T&) beside itself, found
   by argument-dependent lookup, and claims it there; this one serves every
   other class. */
template <class T>
void madeByConstructor(lua_State*, T&) {}

/* Throws std::runtime_error "<command>: not enough memory", naming the
   running command as a refusal does (refusal.h), when Lua code on L would
   be refused a script object of bytes native blocks and its userdata now;
   else gives L's heap, for the object's ObjectBytes. */
LuaHeap* requireRoomForObject(lua_State* L, std::size_t bytes);

/* Lua's heap of L in bytes, as its allocator takes it; Lua's own count for
   a state with another allocator. The one measure of it. */
std::size_t luaHeapBytes(lua_State* L);

}  // namespace jx

#endif
