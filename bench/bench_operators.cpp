/* The topology operators on a grid of about 200k faces, without and with
   200k handles to re-point; the extrusion and the edge loop of a whole
   cap's side at 16k, 128k and 1M vertices, beside the loop ordering they
   first had (up to 128k: at 1M it would take hours); and a script walking
   every vertex handle of a 200,704-vertex grid, reading and writing each
   position; a script's nloop through its binding beside the plain query. */

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/meshoperators_vcg.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings.h"
#include "jx/script/bindings_sets.h"
#include "bench_support.h"
#include "benchgrid.h"
#include "support/loop_reference.h"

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

/* A cone's or a cylinder's segments for about 16k, 128k and 1M vertices
   (two a segment). */
void capSizes(benchmark::internal::Benchmark* b) {
  for (int segments : {8000, 64000, 500000}) b->Arg(segments);
}
void firstCapSizes(benchmark::internal::Benchmark* b) {
  for (int segments : {8000, 64000}) b->Arg(segments);
}

/* Each timed call meets the heap as a script's first call does: what the
   last one freed goes back to the system first. Without it a small ring
   reuses the warm memory its last iteration freed while a large one, past
   the allocator's mmap threshold, gets fresh pages every time, and the
   rows would compare the allocator's two ways, not the operator's work. */
void freshHeap() { malloc_trim(0); }

/* The time a vertex of the mesh the command was given. */
void perVertex(benchmark::State& state, double vertices) {
  state.counters["vertices"] = vertices;
  state.counters["time a vertex"] = benchmark::Counter(
      vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/* Width 2 around a cone's bottom centre: the cap and the whole side, whose
   top ring is the boundary loop. A new cone each time. */
template <jx::Extrude::LoopOrder Order>
void BM_ExtrudeConeCap(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  boost::shared_ptr<jx::Mesh> m;
  double vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m = jx::Mesh::Primitives::Cone(1, 0.5, segments);
    jx::VertexImpl* centre = &m->_impl()->vert[0];
    std::vector<jx::VertexImpl**> noVertices;
    std::vector<jx::FaceImpl**> noFaces;
    vertices = m->_impl()->vn;
    freshHeap();
    state.ResumeTiming();
    jx::Extrude::extrude(m->_impl(), centre, noVertices, noFaces, 2, vcg::Point3d(0, -1, 0), 0.5, Order);
  }
  perVertex(state, vertices);
}
BENCHMARK_TEMPLATE(BM_ExtrudeConeCap, jx::Extrude::orderLoop)->Apply(capSizes)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ExtrudeConeCap, jxtest::scanningLoopOrder)
    ->Apply(firstCapSizes)
    ->Unit(benchmark::kMillisecond);

/* nloop(m, v, 2) from a cylinder's bottom centre, as the command does it,
   with the given ordering: the top ring. */
template <jx::Extrude::LoopOrder Order>
void BM_NloopCylinderCap(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = jx::Mesh::Primitives::Cylinder(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshHeap();
    state.ResumeTiming();
    std::vector<jx::VertexImpl*> loop;
    {
      jx::Extrude::Rings rings(*m->_impl(), &m->_impl()->vert[0]);
      rings.expand(2);
      loop = Order(rings.lastV, rings.lastF);
    }
    jx::VertexSet set(new jx::VertexList);
    for (jx::VertexImpl* u : loop) set->push_back(m->_newSP(u));
    size = set->size();
  }
  state.counters["loop"] = static_cast<double>(size);
  perVertex(state, m->_impl()->vn);
}
BENCHMARK_TEMPLATE(BM_NloopCylinderCap, jx::Extrude::orderLoop)->Apply(capSizes)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NloopCylinderCap, jxtest::scanningLoopOrder)
    ->Apply(firstCapSizes)
    ->Unit(benchmark::kMillisecond);

/* jx.nloop(m, v, 1) from the bottom centre of a cylinder of 16 and of
   1000 segments, called from a script: through the binding, which holds
   the walk and then the handles against the universe's budget (grows.h),
   beside the peer, a binding of the plain query as the command had it
   before, which charged the set once made. */
jx::VertexSet plainNloop(const boost::shared_ptr<jx::Mesh>& m, const boost::shared_ptr<jx::VertexProxy>& v, int n,
                         lua_State* L) {
  return jx::bindings::handOutSet(L, m, jx::nloop(m.get(), *v, n));
}

void scriptNloops(benchmark::State& state, const char* function) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  jx::loadLuaBindings(L);
  luabind::module(L)[luabind::def("plain_nloop", &plainNloop)];
  const boost::shared_ptr<jx::Mesh> m = jx::Mesh::Primitives::Cylinder(static_cast<int>(state.range(0)));
  luabind::globals(L)["m"] = m;
  luabind::globals(L)["v"] = m->selectAllVertices()->front();
  const std::string loop = std::string("local loop, m, v = ") + function + ", m, v for i = 1, 1000 do loop(m, v, 1) end";
  bench::runEachIteration(state, L, loop);
  state.counters["loops/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
  lua_close(L);
}
void BM_ScriptNloopHeld(benchmark::State& state) { scriptNloops(state, "jx.nloop"); }
void BM_ScriptNloopPlainPeer(benchmark::State& state) { scriptNloops(state, "plain_nloop"); }
BENCHMARK(BM_ScriptNloopPlainPeer)->Arg(16)->Arg(1000)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptNloopHeld)->Arg(16)->Arg(1000)->MinTime(1)->Unit(benchmark::kMillisecond);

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
