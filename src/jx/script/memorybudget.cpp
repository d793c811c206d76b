#include "jx/script/memorybudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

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

std::string sizeText(double bytes) {
  char text[32];
  if (bytes >= double(1 << 30))
    std::snprintf(text, sizeof text, "%.2f GiB", bytes / (1 << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1 << 20));
  return text;
}

/* The rule itself, on the count that has the budget. */
void check(lua_State* L, const HeldCount& c, double bytes) {
  const double left = double(c.limit) - double(c.bytes) - double(luaHeapBytes(L));
  if (bytes <= left) return;
  throw MemoryRefusal(runningFunctionName(L) + ": would take " + sizeText(bytes) + ", more than the " +
                      sizeText(std::max(left, 0.0)) + " left of this universe's memory (" +
                      sizeText(double(c.limit)) + " in all)");
}

}  // namespace

MemoryBudget::MemoryBudget(std::size_t limit) : mHeld(std::make_shared<HeldCount>()) { mHeld->limit = limit; }

std::size_t MemoryBudget::machineLimit() {
  const double most = double(std::numeric_limits<std::size_t>::max());
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  double limit = pages > 0 && pageSize > 0 ? 0.75 * double(pages) * double(pageSize) : most;
  rlimit space;
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    // The first figure of statm: the pages the program has mapped.
    double mapped = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      unsigned long size = 0;
      if (std::fscanf(f, "%lu", &size) == 1 && pageSize > 0) mapped = double(size) * double(pageSize);
      std::fclose(f);
    }
    limit = std::min(limit, std::max(0.0, double(space.rlim_cur) - mapped));
  }
  if (limit >= most) return std::numeric_limits<std::size_t>::max();
  // What the budget counts is what objects ask for; the allocator takes
  // more (a header a block, whole pages and one more for a large one: 1.5%
  // for the copies of a long recording) and the program allocates beside
  // the scripts while they run.
  return static_cast<std::size_t>(limit - limit / kAllocatorShare);
}

void openMemoryBudget(lua_State* L) {
  MemoryBudget** slot = static_cast<MemoryBudget**>(lua_newuserdata(L, sizeof(MemoryBudget*)));
  *slot = nullptr;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, freeBudget);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  *slot = new MemoryBudget(MemoryBudget::machineLimit());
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
  return std::max(0.0, double(b->limit()) - universeHeldBytes(mL));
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
