#ifndef BENCH_BENCHNODES_H
#define BENCH_BENCHNODES_H

/* The script module bench_nodes of the tick benchmarks: setup adds 1,000
   nodes, each update gives every node a new transform (a matrix and a
   vector made anew per node). */

namespace bench {

inline const char* const kNodesScript =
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

}  // namespace bench

#endif
