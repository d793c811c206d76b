#ifndef JX_SCRIPT_NATIVEMEMORY_H
#define JX_SCRIPT_NATIVEMEMORY_H

/* Lua 5.1's collector paces itself by its own heap alone. A mesh handed to a
   script is a userdata of a few dozen bytes standing for a megabyte of
   vertices, so a script that makes one every tick fills memory long before
   the collector thinks a cycle is due. The bindings therefore charge the
   native bytes behind what they hand out, and what an operation adds to an
   object a script holds, to the state's account; the account has the
   collector stepped as though the Lua heap had grown by as much:

   - after a cycle it lets an allowance pass unstepped, the larger of
     kNativeAllowance and the Lua heap then (the pause Lua keeps for its own
     heap, so the work per byte charged stays small however much is live);
   - past the allowance, each kNativeStepBytes charged steps the collector by
     as many bytes of work;
   - a cycle those steps finish clears the account: what it left alive has
     been paid for, and only what is handed out afterwards counts.

   A charge never steps the collector itself: a binding may run inside a
   script's finaliser, and a step taken there can finish a cycle under the
   finaliser's feet, freeing what luabind is still using. It only marks the
   steps due and wakes the state's owner, who pays them where the one rule
   of the long-call watch lets the collector step (longcallwatch.h: at
   the script's next instruction, from the watch's hook, which Lua never
   calls inside a finaliser, and at the end of each call into the scripts,
   both inside the call).

   An object is charged once, when it is made or grows: a node that takes a
   mesh from a script adds nothing. Objects of a small, fixed size (handles,
   vectors, matrices, nodes) are not charged; the collector's count of their
   own userdata keeps them in proportion. */

#include <cstddef>
#include <exception>

#include "jx/script/memorybudget.h"

struct lua_State;

namespace jx {
namespace bindings {

constexpr std::size_t kNativeAllowance = std::size_t(4) << 20;
constexpr std::size_t kNativeStepBytes = std::size_t(64) << 10;

struct NativeAccount {
  std::size_t sinceCycle;  // charged since the last cycle the steps finished
  std::size_t allowance;   // let pass unstepped after it
  std::size_t unstepped;   // charged past the allowance, not yet stepped for
  bool on;
  void (*wake)(lua_State* L);  // told when steps fall due, if set

  // Whether a step is due: unstepped has reached one.
  bool due() const { return unstepped >= kNativeStepBytes; }
};

/* Gives L its account (loadLuaBindings does). */
void openNativeAccount(lua_State* L);

/* L's account, or null for a state without one. */
NativeAccount* nativeAccount(lua_State* L);

/* Charges bytes of native memory to L's account; when steps fall due, calls
   its wake with L, the thread that charged. A state without an account is
   left alone. */
void chargeNative(lua_State* L, std::size_t bytes);

/* Steps the collector for what is due on L's account, if anything. Only
   where the long-call watch's rule lets the collector step: never from a
   binding, which may run in a finaliser, nor while the state closes. Runs
   the collector in protected mode: an error a script's finaliser raises
   there is dropped, never carried into the script or the caller. */
void payNative(lua_State* L);

/* What an object grew by: after minus before, nothing when it shrank. */
inline void chargeGrowth(lua_State* L, std::size_t before, std::size_t after) {
  if (after > before) chargeNative(L, after - before);
}

/* Bindings reach growing and handOut through their declaration (grows.h),
   which holds what they take against the universe's budget first.

   Runs op, then charges what object grew by in it (its heldBytes); a throw
   charges nothing. However op ends, the object's claim on the universe's
   live count (memorybudget.h) is what it holds then: what op added before
   a throw is held too. Returns what op returns. */
template <class T, class Op>
decltype(auto) growing(lua_State* L, const T& object, Op op) {
  struct Grown {
    lua_State* L;
    const T& object;
    std::size_t before;
    int exceptions;
    ~Grown() {
      const std::size_t after = object.heldBytes();
      if (std::uncaught_exceptions() == exceptions) chargeGrowth(L, before, after);
      holdOnBudget(L, object._claim(), after);
    }
  } grown{L, object, object.heldBytes(), std::uncaught_exceptions()};
  return op();
}

/* p as a script gets it, with the native bytes it holds (heldBytes)
   charged, and claimed on the universe's live count. */
template <class P>
P handOut(lua_State* L, P p) {
  if (p) {
    const std::size_t bytes = p->heldBytes();
    chargeNative(L, bytes);
    holdOnBudget(L, p->_claim(), bytes);
  }
  return p;
}

/* Native bytes behind a set of element handles: each handle with its shared
   count, the set's entry for it and its entry in the mesh's own list (where
   it stays until the mesh prunes it). */
template <class List>
constexpr std::size_t setEntryBytes() {
  typedef typename List::value_type::element_type Handle;
  // A list entry: two links and a shared pointer; a shared count: its table
  // pointer, two counts and the pointer it owns; each a heap block.
  const std::size_t block = 2 * sizeof(void*);
  const std::size_t entry = 4 * sizeof(void*) + block;
  const std::size_t count = 4 * sizeof(void*) + block;
  return sizeof(Handle) + block + count + 2 * entry;
}

template <class List>
std::size_t setBytes(const List& set) {
  return set.size() * setEntryBytes<List>();
}

/* Where Lua code or a script object was refused memory since (lua_heap.h):
   a full collection, so that what the script let go of gives its room
   back before the next call runs (in a full heap, that call would fail
   before its first line). At the start of a call into the scripts (the
   long-call watch's Call), where a finaliser the collection runs is asked
   about like any. Lua code there may take the reserve, which serves the
   finalisers' own bookkeeping. An error a finaliser raises is dropped. */
void collectAfterRefusal(lua_State* L);

/* For measuring what the pacing costs: with false, charges are ignored, as
   if the collector were never told (the benchmarks' switch). */
void setNativePacing(lua_State* L, bool on);

}  // namespace bindings
}  // namespace jx

#endif
