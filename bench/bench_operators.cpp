/* The topology operators on a grid of about 200k faces, without and with
   200k handles to re-point, and a script walking every vertex handle of a
   200,704-vertex grid, reading and writing each position. */

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings.h"
#include "benchgrid.h"

namespace {

const int kCells = 316;  // 199,712 faces

/* Inner vertices far enough apart that one operator's patch never reaches
   the next one's. */
std::vector<int> spots() {
  std::vector<int> r;
  for (int i = 8; i < kCells - 8; i += 12)
    for (int j = 8; j < kCells - 8; j += 12) r.push_back(i * (kCells + 1) + j);
  return r;
}

void BM_Extrude(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = bench::grid(kCells);
  const int width = static_cast<int>(state.range(0));
  jx::FaceSet held;
  if (state.range(1)) held = m->selectAllFaces();
  const std::vector<int> at = spots();
  size_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    boost::shared_ptr<jx::VertexProxy> v = m->_newSP(&m->_impl()->vert[at[k++ % at.size()]]);
    state.ResumeTiming();
    jx::extrude(m.get(), *v, width, jx::Vec3(0, 1, 0), 0.5);
  }
  state.counters["faces"] = static_cast<double>(m->_impl()->fn);
  state.counters["handles"] = static_cast<double>(m->_fpl().size() + m->_vpl().size());
}
BENCHMARK(BM_Extrude)->Args({1, 0})->Args({1, 1})->Args({3, 0})->Args({3, 1})->MinTime(1)->Unit(benchmark::kMillisecond);

void BM_SplitEdge(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = bench::grid(kCells);
  jx::FaceSet held;
  if (state.range(0)) held = m->selectAllFaces();
  const std::vector<int> at = spots();
  size_t k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    boost::shared_ptr<jx::VertexProxy> v = m->_newSP(&m->_impl()->vert[at[k++ % at.size()]]);
    const jx::Pos p(v->getAdjacentFace(), v);
    state.ResumeTiming();
    jx::splitEdge(m.get(), p);
  }
  state.counters["faces"] = static_cast<double>(m->_impl()->fn);
  state.counters["handles"] = static_cast<double>(m->_fpl().size() + m->_vpl().size());
}
BENCHMARK(BM_SplitEdge)->Arg(0)->Arg(1)->MinTime(1)->Unit(benchmark::kMillisecond);

void BM_ScriptWalksEveryVertex(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  jx::loadLuaBindings(L);
  boost::shared_ptr<jx::Mesh> m = bench::grid(447);  // 200,704 vertices
  luabind::globals(L)["m"] = m;
  const std::string walk =
      "for v in m:select_all_vertices().all do local p = v.p p.y = p.y + 0.001 v.p = p end";
  for (auto _ : state) {
    if (luaL_dostring(L, walk.c_str()) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  state.counters["vertices"] = static_cast<double>(m->_impl()->vn);
  state.counters["handles"] = static_cast<double>(m->_vpl().size());
  lua_close(L);
}
BENCHMARK(BM_ScriptWalksEveryVertex)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
