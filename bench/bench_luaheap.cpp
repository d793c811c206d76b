/* Lua's heap held to the universe's budget (jx/binding/lua_heap.h), side
   by side with Lua's own allocator: a tight Lua loop that makes small
   tables and strings, in a plain state with each allocator; then a tick of
   two examples and of a script that moves 1,000 nodes, in a universe with
   its own heap and in one whose state was given Lua's allocator after it
   was made; and a loop that makes vec3s, whose native blocks the heap
   counts beside their userdata, in the same two universes. */

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include <lua.hpp>

#include "bench_support.h"
#include "benchnodes.h"
#include "jx/binding/lua_heap.h"
#include "jx/common/heldmemory.h"
#include "jx/script/universe.h"

namespace {

enum Heap { kBudgetHeap, kLuasAllocator };

// Lua's own allocator, as luaL_newstate makes a state with it.
lua_Alloc luasAllocator() {
  lua_State* L = luaL_newstate();
  void* ud = nullptr;
  const lua_Alloc f = lua_getallocf(L, &ud);
  lua_close(L);
  return f;
}

const char* const kAllocating =
    "local t, s = {}, {}\n"
    "for i = 1, 100000 do t[i] = {i} s[i] = 'k' .. i end\n";

void BM_AllocatingLoop(benchmark::State& state, Heap which) {
  jx::LuaHeap heap;
  // A budget far off, so that every allocation is checked and none refused.
  auto count = std::make_shared<jx::HeldCount>();
  count->limit = std::size_t(1) << 40;
  heap.holdAgainst(count);
  lua_State* L = which == kBudgetHeap ? lua_newstate(jx::LuaHeap::allocate, &heap) : luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, kAllocating) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  const int chunk = lua_gettop(L);
  for (auto _ : state) {
    lua_pushvalue(L, chunk);
    if (jx::protectedCall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  lua_close(L);
}
BENCHMARK_CAPTURE(BM_AllocatingLoop, budget_heap, kBudgetHeap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AllocatingLoop, luas_allocator, kLuasAllocator)->Unit(benchmark::kMillisecond);

/* One tick of module, found under pattern (a folder with "?.lua"). */
void tick(benchmark::State& state, const std::string& pattern, const char* module, Heap which) {
  try {
    jx::Universe u(bench::programFolder());
    if (which == kLuasAllocator) lua_setallocf(u.luaState(), luasAllocator(), nullptr);
    u.setLuaPath(pattern);
    u.loadScript(module);
    for (auto _ : state) u.update(0.01);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_ExampleTick(benchmark::State& state, const char* folder, const char* module, Heap which) {
  tick(state, bench::programFolder() + "scripts/ex/" + folder + "/?.lua", module, which);
}
// As many ticks for each allocator: the collector's cycles, paced by Lua's
// own count, then fall alike.
BENCHMARK_CAPTURE(BM_ExampleTick, orbits_budget_heap, "scene", "orbits_ex", kBudgetHeap)
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExampleTick, orbits_luas_allocator, "scene", "orbits_ex", kLuasAllocator)
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExampleTick, extrude_budget_heap, "mesh", "extrude_ex", kBudgetHeap)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExampleTick, extrude_luas_allocator, "mesh", "extrude_ex", kLuasAllocator)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_Tick1000Nodes(benchmark::State& state, Heap which) {
  const bench::TempFolder dir;
  std::ofstream(dir.file("bench_nodes.lua").c_str()) << bench::kNodesScript;
  tick(state, dir.path() + "/?.lua", "bench_nodes", which);
}
BENCHMARK_CAPTURE(BM_Tick1000Nodes, budget_heap, kBudgetHeap)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tick1000Nodes, luas_allocator, kLuasAllocator)->Iterations(200)->Unit(benchmark::kMillisecond);

/* 100,000 vec3s made and dropped: each a constructor's and an operator's,
   with their holders and C++ objects counted on the heap. */
void BM_Vec3Loop(benchmark::State& state, Heap which) {
  try {
    jx::Universe u(bench::programFolder());
    if (which == kLuasAllocator) lua_setallocf(u.luaState(), luasAllocator(), nullptr);
    for (auto _ : state) u.runScript("local p = vec3(1, 2, 3) for i = 1, 50000 do local v = vec3(i, 0, 0) + p end");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK_CAPTURE(BM_Vec3Loop, budget_heap, kBudgetHeap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Vec3Loop, luas_allocator, kLuasAllocator)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
