/* Scripts' finalisers: 200,000 proxies, each given a __gc by an assignment
   to its metatable, made and collected, in a plain Lua state with Lua's own
   libraries, and in a universe as a command (each finaliser runs in a
   coroutine the long-call watch reaches) and outside any call (called as
   Lua calls it). The universe's proxies carry their sentinels in both.
   Then what every script pays for the finalisers it may set: 20,000 files
   opened and closed, and as many dropped for the collector to close, in a
   plain state and in a universe; and 200,000 script objects (vec3) made
   and collected in a universe, luabind's instances. */

#include <benchmark/benchmark.h>

#include <string>

#include <lua.hpp>

#include "bench_support.h"
#include "jx/script/universe.h"

namespace {

const char* const kProxies =
    "local n = 0 local f = function() n = n + 1 end\n"
    "for i = 1, 200000 do local p = newproxy(true) getmetatable(p).__gc = f end\n"
    "collectgarbage() collectgarbage()\n"
    "assert(n == 200000, n)\n";

// Runs kProxies in L, outside any call of a universe.
void runIn(benchmark::State& state, lua_State* L) {
  if (luaL_loadstring(L, kProxies) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
}

void BM_ProxiesWithFinalisers_PlainLua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto _ : state) runIn(state, L);
  lua_close(L);
}
BENCHMARK(BM_ProxiesWithFinalisers_PlainLua)->Unit(benchmark::kMillisecond);

enum Where { kInACommand, kOutsideCalls };

void BM_ProxiesWithFinalisers_Universe(benchmark::State& state, Where where) {
  try {
    jx::Universe u(bench::programFolder());
    // As the window watches its calls: asked after 5 s, never answered here.
    u.setLongCallHandler([](const std::string&, double) { return false; }, 5);
    for (auto _ : state) {
      if (where == kInACommand)
        u.runScript(kProxies);
      else
        runIn(state, u.luaState());
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK_CAPTURE(BM_ProxiesWithFinalisers_Universe, in_a_command, kInACommand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProxiesWithFinalisers_Universe, outside_calls, kOutsideCalls)->Unit(benchmark::kMillisecond);

// The files' rows read the program itself, a file that is always there.
std::string filesScript(bool dropped) {
  const std::string open = "local f = assert(io.open('" + bench::programFolder() + "core/main.lua'))";
  return "for i = 1, 20000 do " + open + (dropped ? " if i % 200 == 0 then collectgarbage() end" : " f:close()") +
         " end collectgarbage()\n";
}

enum Files { kClosed, kDropped };

void BM_Files_PlainLua(benchmark::State& state, Files files) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  bench::runEachIteration(state, L, filesScript(files == kDropped));
  lua_close(L);
}
BENCHMARK_CAPTURE(BM_Files_PlainLua, closed, kClosed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Files_PlainLua, dropped, kDropped)->Unit(benchmark::kMillisecond);

void BM_Files_Universe(benchmark::State& state, Files files) {
  try {
    jx::Universe u(bench::programFolder());
    u.setLongCallHandler([](const std::string&, double) { return false; }, 5);
    const std::string code = filesScript(files == kDropped);
    for (auto _ : state) u.runScript(code);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK_CAPTURE(BM_Files_Universe, closed, kClosed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Files_Universe, dropped, kDropped)->Unit(benchmark::kMillisecond);

void BM_ScriptObjectsCollected_Universe(benchmark::State& state) {
  try {
    jx::Universe u(bench::programFolder());
    u.setLongCallHandler([](const std::string&, double) { return false; }, 5);
    for (auto _ : state) u.runScript("for i = 1, 200000 do local v = vec3(i, 0, 0) end collectgarbage()");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ScriptObjectsCollected_Universe)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
