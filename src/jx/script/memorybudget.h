#ifndef JX_SCRIPT_MEMORYBUDGET_H
#define JX_SCRIPT_MEMORYBUDGET_H

/* A universe's memory budget. Each command is bounded by its cost limit
   (jx/common/costlimits.h), but a script may call many: three large cones
   held in one setup, a push of a long recording in a loop. So a universe
   takes a budget from the machine when it is made, the smaller of three
   quarters of the physical memory and what the address-space limit leaves
   beside what the program has mapped by then (less a share for the
   allocator's own), and every command that copies or grows holds what it
   will take against it before it allocates:

     what the command will take (the measured bytes per element of the cost
     limits) + what the universe holds <= the budget,

   where what the universe holds is the native bytes behind the objects its
   scripts hold, counted live (jx/common/heldmemory.h: claimed when the
   bindings hand an object out or it grows, taken back when the object is
   destroyed), and Lua's heap (jx/binding/lua_heap.h: the state's
   allocator holds Lua's own growth to the same budget, so a script's
   tables end in Lua's "not enough memory"). A command that would pass
   the budget is refused with a script error naming the command, what it
   would take and what is left; nothing has been allocated, and the
   universe goes on. (A
   load or a surface learns what it takes as it goes, and asks then, before
   it sizes anything by it.)

   The native memory account (nativememory.h) is a different measure: it
   paces the collector by what was handed out since its last cycle, and
   forgets what a cycle left alive.

   The check is a few additions, and a registry lookup for a command that
   makes an object (one on an object already claimed finds the budget
   through its claim): the machine is read once, when the budget is made,
   never by a command. What the universe holds includes what the collector
   has not reached yet; the native memory account keeps that in proportion
   to what is live. */

#include <cstddef>
#include <memory>

#include "jx/common/heldmemory.h"

struct lua_State;

namespace jx {
namespace bindings {

class MemoryBudget {
public:
  explicit MemoryBudget(std::size_t limit);

  /* The budget the machine gives a universe made now: the smaller of three
     quarters of the physical memory and what RLIMIT_AS leaves beyond the
     address space mapped now (reads /proc/self/statm), less a
     kAllocatorShare-th of it for the allocator's own. */
  static std::size_t machineLimit();
  static constexpr int kAllocatorShare = 32;

  std::size_t limit() const { return mHeld->limit; }
  /* Another budget from now on (a smaller one for tests). */
  void setLimit(std::size_t bytes) { mHeld->limit = bytes; }
  /* The native bytes behind the objects the scripts hold now. */
  std::size_t nativeHeld() const { return mHeld->bytes; }
  /* The live count the claims are made on, with the limit. */
  const std::shared_ptr<HeldCount>& count() const { return mHeld; }

private:
  std::shared_ptr<HeldCount> mHeld;
};

/* Gives L a budget from the machine (loadLuaBindings does). */
void openMemoryBudget(lua_State* L);

/* L's budget; null for a state without one, or once it has closed. */
MemoryBudget* memoryBudget(lua_State* L);

/* What L's universe holds: the native bytes of its objects and Lua's heap. */
double universeHeldBytes(lua_State* L);

/* The one rule: refuses (MemoryRefusal, "<command>: would take ..., more
   than the ... left of this universe's memory (... in all)", the command
   as the script called it) a command that would take bytes more than L's
   budget leaves. A state without a budget admits everything. */
void admit(lua_State* L, double bytes);
/* The same for a command on an object whose claim is near: its count has
   the budget, without a lookup (else as above). */
void admit(lua_State* L, double bytes, const MemoryClaim& near);

/* The same rule for native code that asks as it goes (a load, a surface),
   for as long as the binding that made it runs. */
class BudgetGate : public MemoryGate {
public:
  explicit BudgetGate(lua_State* L) : mL(L) {}
  void admit(double bytes) const override;
  double left() const override;

private:
  lua_State* mL;
};

/* Claims bytes for what claim belongs to on L's live count (on the count
   it was first made on, once it has been). */
void holdOnBudget(lua_State* L, MemoryClaim& claim, std::size_t bytes);

}  // namespace bindings
}  // namespace jx

#endif
