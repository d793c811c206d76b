/* One tick of the play timer: Universe::update of a script that moves 1,000
   nodes, then the graph's transform propagation, with the watch on long
   calls and without it, and a tight loop of Lua instructions alike. Then a script that builds
   ten small tubes with a new turtle every tick and puts their mesh on its
   node, with the collector told of the native memory behind the turtles and
   meshes (as scripts run), not told (as before it was), and not told but
   collecting every 10 ticks from the script; the resident memory at tick
   100 and at the end shows whether the collector kept pace. Last a script
   that makes nothing new per tick, told and not told: what the telling
   costs where there is nothing to tell. Last the small commands a script
   makes every tick, each checked against the universe's memory budget
   before it allocates: a push and pop of a short recording, and a small
   cylinder cloned, extruded and split. */

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "benchnodes.h"
#include "jx/script/nativememory.h"
#include "jx/script/universe.h"

namespace {

// As the window watches its calls (asked after 5 s, never answered here),
// or with no watch at all.
enum Watch { kWatched, kNotWatched };

void watch(jx::Universe& u, Watch w) {
  if (w == kWatched) u.setLongCallHandler([](const std::string&, double) { return false; }, 5);
}

void BM_UniverseUpdate1000Nodes(benchmark::State& state, Watch w) {
  const bench::TempFolder dir;
  std::ofstream(dir.file("bench_nodes.lua").c_str()) << bench::kNodesScript;
  try {
    jx::Universe u(bench::programFolder());
    watch(u, w);
    u.setLuaPath(dir.path() + "/?.lua");
    u.loadScript("bench_nodes");
    for (auto _ : state) u.update(0.01);
    state.counters["nodes"] = static_cast<double>(u.nodes().size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK_CAPTURE(BM_UniverseUpdate1000Nodes, watched, kWatched)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UniverseUpdate1000Nodes, not_watched, kNotWatched)->Unit(benchmark::kMillisecond);

/* A tight Lua loop as one command: what the watch costs each VM
   instruction. */
void BM_TightLoop(benchmark::State& state, Watch w) {
  try {
    jx::Universe u(bench::programFolder());
    watch(u, w);
    for (auto _ : state) u.runScript("local x = 0 for i = 1, 5e6 do x = x + i end");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK_CAPTURE(BM_TightLoop, watched, kWatched)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TightLoop, not_watched, kNotWatched)->Unit(benchmark::kMillisecond);

// Ten small tubes from a new turtle, each pushed and popped: about a
// megabyte of mesh.
const std::string kTubes =
    "local function tubes()\n"
    "  local t = jx.turtle()\n"
    "  for i = 1, 10 do\n"
    "    t:push()\n"
    "    t:roll(0.6 * i):pitch(0.4)\n"
    "    for k = 1, 4 do t:move(0.1):add_point(3) end\n"
    "    t:end_cylinder(3)\n"
    "    t:pop()\n"
    "  end\n"
    "  return t:mesh()\n"
    "end\n";

// COLLECT_EVERY, when set, makes the script collect every that many ticks.
const std::string kTubesScript =
    "local bench_tubes = {}\n"
    "local node\n"
    "local ticks = 0\n" + kTubes +
    "function bench_tubes.setup()\n"
    "  node = jx.meshnode(tubes())\n"
    "  bench_tubes.jxu:add(node)\n"
    "end\n"
    "function bench_tubes.update(dt)\n"
    "  node:set_mesh(tubes())\n"
    "  ticks = ticks + 1\n"
    "  if COLLECT_EVERY and ticks % COLLECT_EVERY == 0 then collectgarbage() end\n"
    "end\n"
    "return bench_tubes\n";

// The same tubes, built once; each tick only turns the node.
const std::string kStillScript =
    "local bench_still = {}\n"
    "local node\n"
    "local turn = mat4()\n"
    "local axis = vec3(0, 1, 0)\n" + kTubes +
    "function bench_still.setup()\n"
    "  node = jx.meshnode(tubes())\n"
    "  bench_still.jxu:add(node)\n"
    "end\n"
    "function bench_still.update(dt)\n"
    "  node:set_transform(turn:set_rotate_rad(bench_still.jxu:time(), axis))\n"
    "end\n"
    "return bench_still\n";

enum Pacing { kTold, kNotTold, kNotToldCollecting };

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

void runTicks(benchmark::State& state, const char* name, const std::string& script, Pacing pacing) {
  const bench::TempFolder dir;
  std::ofstream(dir.file(std::string(name) + ".lua").c_str()) << script;
  try {
    jx::Universe u(bench::programFolder());
    u.setLuaPath(dir.path() + "/?.lua");
    jx::bindings::setNativePacing(u.luaState(), pacing == kTold);
    if (pacing == kNotToldCollecting) u.runScript("COLLECT_EVERY = 10");
    u.loadScript(name);
    long ticks = 0;
    double atTick100 = 0;
    for (auto _ : state) {
      u.update(0.01);
      if (++ticks == 100) atTick100 = residentMegabytes();
    }
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["rss@100 MB"] = atTick100;
    state.counters["rss@end MB"] = residentMegabytes();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// Fixed at 2,000 ticks, so that the resident figures compare; the run that
// leaves the collector untold comes last, as it leaves the most behind.
void BM_TubesPerTick(benchmark::State& state, Pacing pacing) {
  runTicks(state, "bench_tubes", kTubesScript, pacing);
}
BENCHMARK_CAPTURE(BM_TubesPerTick, told, kTold)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TubesPerTick, collecting_every_10, kNotToldCollecting)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TubesPerTick, not_told, kNotTold)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_NothingNewPerTick(benchmark::State& state, Pacing pacing) {
  runTicks(state, "bench_still", kStillScript, pacing);
}
BENCHMARK_CAPTURE(BM_NothingNewPerTick, told, kTold)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NothingNewPerTick, not_told, kNotTold)->Unit(benchmark::kMicrosecond);

/* Script commands run as one command each iteration, in a universe that
   has made what they need. */
void runCommand(benchmark::State& state, const char* setup, const char* command, int perIteration) {
  try {
    jx::Universe u(bench::programFolder());
    u.runScript(setup);
    const std::string code = command;
    for (auto _ : state) u.runScript(code);
    state.SetItemsProcessed(state.iterations() * perIteration);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// A recording of five points, pushed and popped a thousand times.
void BM_PushShortRecording(benchmark::State& state) {
  runCommand(state, "T = jx.turtle() T:begin_cylinder() for i = 1, 4 do T:move(1):add_point(3) end",
             "local t = T for i = 1, 1000 do t:push() t:pop() end", 1000);
}
BENCHMARK(BM_PushShortRecording)->Unit(benchmark::kMillisecond);

// A 32-segment cylinder cloned, extruded at a cap and split a hundred times.
void BM_SmallMeshCommands(benchmark::State& state) {
  runCommand(state, "C = cylinder(32)",
             "for i = 1, 100 do local m = C:clone() local v = m:select_random_vertex()\n"
             "  jx._extrude(m, v, 1, vec3(0, 1, 0), 0.1)\n"
             "  local f = m:select_random_face() jx.split_edge(m, jx.pos(f, f:v(0))) end",
             100);
}
BENCHMARK(BM_SmallMeshCommands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
