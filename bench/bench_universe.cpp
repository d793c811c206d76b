/* One tick of the play timer: Universe::update of a script that moves 1,000
   nodes, then the graph's transform propagation. */

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_support.h"
#include "jx/script/universe.h"

namespace {

const char* kScript =
    "local bench_nodes = {}\n"
    "local nodes = {}\n"
    "function bench_nodes.setup()\n"
    "  for i = 1, 1000 do\n"
    "    nodes[i] = jx.node()\n"
    "    bench_nodes.jxu:add(nodes[i])\n"
    "  end\n"
    "end\n"
    "function bench_nodes.update(dt)\n"
    "  local t = bench_nodes.jxu:time()\n"
    "  for i, n in ipairs(nodes) do\n"
    "    n:set_transform(mat4():set_translate(vec3(i, math.sin(t + i), 0)))\n"
    "  end\n"
    "end\n"
    "return bench_nodes\n";

void BM_UniverseUpdate1000Nodes(benchmark::State& state) {
  const bench::TempFolder dir;
  std::ofstream(dir.file("bench_nodes.lua").c_str()) << kScript;
  try {
    jx::Universe u(bench::programFolder());
    u.setLuaPath(dir.path() + "/?.lua");
    u.loadScript("bench_nodes");
    for (auto _ : state) u.update(0.01);
    state.counters["nodes"] = static_cast<double>(u.nodes().size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_UniverseUpdate1000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
