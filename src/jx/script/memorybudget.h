#ifndef JX_SCRIPT_MEMORYBUDGET_H
#define JX_SCRIPT_MEMORYBUDGET_H

/* A universe's memory budget. Each command is bounded by its cost limit
   (jx/common/costlimits.h), but a script may call many: three large cones
   held in one setup, a push of a long recording in a loop. So a universe
   takes a budget from the machine when it is made, the smallest of three
   quarters of the physical memory, what the address-space limit leaves
   beside what the program has mapped by then and what its control groups
   leave (less a share for the allocator's own), and every command that
   copies or grows holds what it will take against it before it allocates
   (declared in its binding, grows.h):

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

   Where the machine limits what the program maps (an address-space limit,
   a control group), a request is also held against what it lets the
   program map at that moment (machineLeft): memory the program freed can
   still count there, and small blocks map more than they hold, so the
   budget's own count alone would admit a command that then fails to
   allocate.

   The check is a few additions, and a registry lookup for a command that
   makes an object (one on an object already claimed finds the budget
   through its claim); the machine is read when the budget is made, and,
   where it limits the program, again seldom (a clock's reading a request
   between readings), often only near its limit. What the universe holds
   includes what the collector has not reached yet; the native memory
   account keeps that in proportion to what is live. */

#include <cstddef>
#include <memory>

#include "jx/common/heldmemory.h"
#include "jx/common/machinememory.h"

struct lua_State;

namespace jx {
namespace bindings {

class MemoryBudget final : private MachineRoom {
public:
  /* The budget the machine gives a universe made now (machineLimit), held
     live to what limits the machine there (machineLeft), also for Lua's
     heap as it grows (its count's MachineRoom). */
  explicit MemoryBudget(const SystemFiles& files = SystemFiles());
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  /* The budget the machine gives a universe made now: the smallest of
     three quarters of the physical memory, what RLIMIT_AS leaves beyond
     the address space mapped now and what the process's control groups
     leave (jx/common/machinememory.h), less a kAllocatorShare-th of it for
     the allocator's own. */
  static std::size_t machineLimit(const SystemFiles& files = SystemFiles());
  static constexpr int kAllocatorShare = 32;

  std::size_t limit() const { return mHeld->limit; }
  /* Another budget from now on (a smaller one for tests). */
  void setLimit(std::size_t bytes) { mHeld->limit = bytes; }
  /* The native bytes behind the objects the scripts hold now. */
  std::size_t nativeHeld() const { return mHeld->bytes; }
  /* The live count the claims are made on, with the limit. */
  const std::shared_ptr<HeldCount>& count() const { return mHeld; }
  /* The claim of the universe's scene: the nodes and edges its scripts
     added, which the universe keeps until it closes. */
  MemoryClaim& sceneClaim() { return mScene; }

  /* What the machine lets the program map now for a request of bytes
     while the universe holds used, less the allocator's share and its
     step, from what limited it when the budget was made (the address
     space, a control group; infinity where nothing but the physical memory
     did). What the program maps is not what the universe's count holds:
     the allocator keeps freed pages mapped, which an address-space limit
     counts, and resident, which a group counts until they are given back;
     small blocks take their headers and fragments beside what they hold
     (a set of handles maps a quarter more than its count). So every
     request is held against this too where the machine limits it (admit),
     and where a group's limit is short of it the freed memory is given
     back to the system first (malloc_trim: a tenth of a second after a
     large set was freed, which under an address-space limit gives back
     nothing, so that is only read).

     The system is read again once kLiveSeconds have passed, when the
     universe holds kLiveBytes less than at the last reading, or more by
     kLiveBytes or by a quarter of what was left then, the smaller (so ever
     more often near the limit);
     between readings what the program maps is taken to grow by
     kMappedPerHeld times what the universe's count does. kAllocatorStep
     is kept free: past it, malloc's next step of its heap (its pad) cannot
     be mapped for even a small block. */
  double machineLeft(double used, double bytes) const;
  static constexpr double kLiveBytes = double(4 << 20);
  static constexpr double kLiveSeconds = 0.1;
  static constexpr double kMappedPerHeld = 2;
  static constexpr double kAllocatorStep = double(1 << 20);

private:
  double left(double used, double bytes) const override { return machineLeft(used, bytes); }

  std::shared_ptr<HeldCount> mHeld;
  MemoryClaim mScene;
  SystemFiles mFiles;
  bool mSpaceLimited, mGroupLimited;
  // The last reading: what the universe held then, what was left, when.
  mutable double mReadUsed, mReadLeft, mReadTime;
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
