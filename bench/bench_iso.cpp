/* iso on a grid of 129 (every coordinate exact): a ball whose surface meets
   no grid point beside the same ball through thousands of them, whose
   vertices there are welded, and a field of 0 on every other grid plane
   whose every crossing is at a grid point. Then the weld alone on 200k
   separate triangles of a grid (six corners at each place, made one). */

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <boost/tuple/tuple.hpp>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshweld.h"

namespace {

const int kGrid = 129;

void iso(benchmark::State& state, int n, const char* body) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  const std::string chunk = std::string("function f(x, y, z) return ") + body + " end";
  if (luaL_dostring(L, chunk.c_str()) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  {
    luabind::object f = luabind::globals(L)["f"];
    int faces = 0;
    for (auto _ : state) faces = jx::Mesh::Primitives::Iso(n, f)->_impl()->fn;
    state.counters["faces"] = faces;
  }
  lua_close(L);
}

// 0.75^2 is 2304 / 64^2, and 2304 a sum of three squares in many ways.
void BM_IsoBall_OffGridPoints(benchmark::State& state) { iso(state, kGrid, "x*x + y*y + z*z - 0.5626"); }
BENCHMARK(BM_IsoBall_OffGridPoints)->Unit(benchmark::kMillisecond);
void BM_IsoBall_ThroughGridPoints(benchmark::State& state) { iso(state, kGrid, "x*x + y*y + z*z - 0.5625"); }
BENCHMARK(BM_IsoBall_ThroughGridPoints)->Unit(benchmark::kMillisecond);
// Values of 0 among others over the whole grid, as the tests' random
// fields: blobs touching at samples of 0, most vertices at grid points.
void BM_IsoZeroField(benchmark::State& state) {
  iso(state, 65,
      "({-3, 0, 1, -5, 2})[(math.floor((x + 1) * 32 + 0.5) * 7 + math.floor((y + 1) * 32 + 0.5) * 13 + "
      "math.floor((z + 1) * 32 + 0.5) * 29) % 5 + 1]");
}
BENCHMARK(BM_IsoZeroField)->Unit(benchmark::kMillisecond);

/* 200k triangles of a 316 x 316 grid, each with corners of its own, in
   storage as the marching cubes leave it (no adjacency, which the weld
   does not keep up; so not through the mesh builder). */
void BM_WeldSeparateTriangles(benchmark::State& state) {
  const int n = 316;
  std::vector<jx::Vec3> positions;
  std::vector<boost::tuple<int, int, int> > triangles;
  auto corner = [&positions](int i, int j) {
    positions.push_back(jx::Vec3(i, 0, j));
    return int(positions.size()) - 1;
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = corner(i, j), b = corner(i, j + 1), d = corner(i + 1, j + 1);
      triangles.push_back(boost::make_tuple(a, b, d));
      const int a2 = corner(i, j), d2 = corner(i + 1, j + 1), c = corner(i + 1, j);
      triangles.push_back(boost::make_tuple(a2, d2, c));
    }
  int vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    jx::Mesh m;
    jx::MeshImpl& s = *m._impl();
    vcg::tri::Allocator<jx::MeshImpl>::AddVertices(s, positions.size());
    vcg::tri::Allocator<jx::MeshImpl>::AddFaces(s, triangles.size());
    for (size_t i = 0; i < positions.size(); ++i) s.vert[i].P() = positions[i];
    for (size_t t = 0; t < triangles.size(); ++t) {
      s.face[t].V(0) = &s.vert[triangles[t].get<0>()];
      s.face[t].V(1) = &s.vert[triangles[t].get<1>()];
      s.face[t].V(2) = &s.vert[triangles[t].get<2>()];
    }
    state.ResumeTiming();
    jx::_weldCoincident(s);
    vertices = s.vn;
  }
  state.counters["faces"] = double(triangles.size());
  state.counters["vertices"] = vertices;
}
BENCHMARK(BM_WeldSeparateTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
