/* One tick of the play timer: Universe::update of a script that moves 1,000
   nodes, then the graph's transform propagation. */

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>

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

/* The folder of this program, where the core scripts are staged. */
std::string programFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  buf[n] = 0;
  return boost::filesystem::path(buf).parent_path().string() + "/";
}

void BM_UniverseUpdate1000Nodes(benchmark::State& state) {
  boost::filesystem::path dir = boost::filesystem::temp_directory_path() /
                                boost::filesystem::unique_path("jexa-bench-%%%%%%");
  boost::filesystem::create_directories(dir);
  std::ofstream((dir / "bench_nodes.lua").string().c_str()) << kScript;
  try {
    jx::Universe u(programFolder());
    u.setLuaPath(dir.string() + "/?.lua");
    u.loadScript("bench_nodes");
    for (auto _ : state) u.update(0.01);
    state.counters["nodes"] = static_cast<double>(u.nodes().size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  boost::filesystem::remove_all(dir);
}
BENCHMARK(BM_UniverseUpdate1000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
