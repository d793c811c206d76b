#include "jx/script/memorybudget.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include <lua.hpp>

#include "jx/binding/lua_heap.h"
#include "jx/binding/refusal.h"
#include "jx/script/registry.h"

namespace jx {
namespace bindings {

namespace {

// The registry key of the budget: this variable's address.
char budgetKey;

/* The budget's userdata holds a pointer to it; the state's close frees it
   and leaves the pointer null, for finalizers that run after. */
int freeBudget(lua_State* L) {
  MemoryBudget** slot = static_cast<MemoryBudget**>(lua_touserdata(L, 1));
  delete *slot;
  *slot = nullptr;
  return 0;
}

/* bytes in the unit its size calls for, with decimals more than the
   unit's own where asked: a request of a few kilobytes read "0.0 MiB". */
std::string sizeText(double bytes, int more = 0) {
  static const struct {
    double unit;
    const char* name;
    int decimals;
  } units[] = {{double(1 << 30), "GiB", 2}, {double(1 << 20), "MiB", 1}, {double(1 << 10), "KiB", 1}};
  char text[48];
  for (const auto& u : units)
    if (bytes >= u.unit) {
      std::snprintf(text, sizeof text, "%.*f %s", u.decimals + more, bytes / u.unit, u.name);
      return text;
    }
  std::snprintf(text, sizeof text, "%.0f bytes", bytes);
  return text;
}

/* What a command would take and what is left, told apart: where their
   texts round alike ("0.5 MiB, more than the 0.5 MiB left"), both get
   decimals enough to show which is more. */
std::pair<std::string, std::string> takeAndLeft(double bytes, double left) {
  for (int more = 0;; ++more) {
    std::string take = sizeText(bytes, more), rest = sizeText(left, more);
    if (take != rest || more == 6) return {take, rest};
  }
}

const double kUnlimited = std::numeric_limits<double>::infinity();

// What is left of bytes once the allocator has its share.
double lessShare(double bytes) { return bytes - bytes / MemoryBudget::kAllocatorShare; }

/* What a command may still take: the budget less what is held and the
   reserve Lua code is kept short of (lua_heap.h). A command admitted into
   the reserve would leave the script that called it to fail at its next
   table for want of room, with "not enough memory" naming nothing, where
   the command's own refusal names it. */
double commandsLeft(double limit, double used) { return limit - double(LuaHeap::kReserve) - used; }

/* The rule itself, on the count that has the budget; where the machine
   limits what the program maps, also within what it lets it map now. */
void check(lua_State* L, const HeldCount& c, double bytes) {
  const double used = double(c.bytes) + double(luaHeapBytes(L));
  double left = commandsLeft(double(c.limit), used);
  if (c.machineLimited && bytes <= left)
    if (const MemoryBudget* b = memoryBudget(L)) left = std::min(left, b->machineLeft(used, bytes));
  if (bytes <= left) return;
  const auto figures = takeAndLeft(bytes, std::max(left, 0.0));
  throw MemoryRefusal(runningFunctionName(L) + ": would take " + figures.first + ", more than the " + figures.second +
                      " left of this universe's memory (" + sizeText(double(c.limit)) + " in all)");
}

/* The budget of a machine whose limits beside the physical memory leave
   mappable bytes. */
std::size_t budgetLeaving(double mappable) {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  double limit = pages > 0 && pageSize > 0 ? 0.75 * double(pages) * double(pageSize) : kUnlimited;
  limit = std::min(limit, mappable);
  if (limit >= kUnlimited) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(lessShare(limit));
}

}  // namespace

MemoryBudget::MemoryBudget(const SystemFiles& files)
    : mHeld(std::make_shared<HeldCount>()), mFiles(files), mReadUsed(0), mReadLeft(0), mReadTime(-kLiveSeconds) {
  const double space = addressSpaceLeft(files), groups = groupMemoryLeft(files);
  mSpaceLimited = space < kUnlimited;
  mGroupLimited = groups < kUnlimited;
  mHeld->limit = budgetLeaving(std::min(space, groups));
  mHeld->machineLimited = mSpaceLimited || mGroupLimited;
  if (mHeld->machineLimited) mHeld->machine = this;
}

// Claims outlive the budget (a mesh a node keeps): they keep the count, not
// the reading.
MemoryBudget::~MemoryBudget() { mHeld->machine = nullptr; }

std::size_t MemoryBudget::machineLimit(const SystemFiles& files) { return budgetLeaving(mappingLeft(files)); }

double MemoryBudget::machineLeft(double used, double bytes) const {
  if (!mSpaceLimited && !mGroupLimited) return kUnlimited;
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const double grown = used - mReadUsed;
  if (now - mReadTime < kLiveSeconds && grown > -kLiveBytes && grown < std::min(kLiveBytes, mReadLeft / 4)) {
    const double since = mReadLeft - kMappedPerHeld * std::max(0.0, grown);
    if (bytes <= since) return since;
  }
  double left = mSpaceLimited ? lessShare(addressSpaceLeft(mFiles)) : kUnlimited;
  if (mGroupLimited) {
    double group = lessShare(groupMemoryLeft(mFiles));
    // Freed pages stay resident until given back, and the group counts them.
    if (bytes > group - kAllocatorStep) {
      malloc_trim(0);
      group = lessShare(groupMemoryLeft(mFiles));
    }
    left = std::min(left, group);
  }
  mReadUsed = used;
  mReadLeft = std::max(0.0, left - kAllocatorStep);
  mReadTime = now;
  return mReadLeft;
}

void openMemoryBudget(lua_State* L) {
  MemoryBudget** slot = static_cast<MemoryBudget**>(lua_newuserdata(L, sizeof(MemoryBudget*)));
  *slot = nullptr;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, freeBudget);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  *slot = new MemoryBudget();
  setRegistryValue(L, &budgetKey);
  // Lua's own heap is held to the same budget as it grows, beside the
  // objects' native bytes; the heap keeps the count past the budget's end.
  if (LuaHeap* heap = LuaHeap::of(L)) heap->holdAgainst((*slot)->count());
}

MemoryBudget* memoryBudget(lua_State* L) {
  MemoryBudget** slot = static_cast<MemoryBudget**>(registryPointer(L, &budgetKey));
  return slot ? *slot : nullptr;
}

double universeHeldBytes(lua_State* L) {
  const MemoryBudget* b = memoryBudget(L);
  return (b ? double(b->nativeHeld()) : 0.0) + double(luaHeapBytes(L));
}

void admit(lua_State* L, double bytes) {
  if (!(bytes > 0)) return;
  if (const MemoryBudget* b = memoryBudget(L)) check(L, *b->count(), bytes);
}

void admit(lua_State* L, double bytes, const MemoryClaim& near) {
  if (!(bytes > 0)) return;
  if (const HeldCount* c = near.count())
    check(L, *c, bytes);
  else
    admit(L, bytes);
}

void BudgetGate::admit(double bytes) const { bindings::admit(mL, bytes); }

double BudgetGate::left() const {
  const MemoryBudget* b = memoryBudget(mL);
  if (!b) return std::numeric_limits<double>::infinity();
  return std::max(0.0, commandsLeft(double(b->limit()), universeHeldBytes(mL)));
}

// Scripts reach only their own universe's objects: a claim made stays on
// that universe's count, and needs no lookup again.
void holdOnBudget(lua_State* L, MemoryClaim& claim, std::size_t bytes) {
  if (claim.counted())
    claim.update(bytes);
  else if (const MemoryBudget* b = memoryBudget(L))
    claim.hold(b->count(), bytes);
}

}  // namespace bindings
}  // namespace jx
