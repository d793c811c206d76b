/* Sweeping tubes: the turtle's endCylinder and getMesh on a helix of 2,000
   segments of 5 rings (10,001 rings of 20 points), a bare MeshBuilder loop
   over the same rings for comparison, and a script that records ~1,000
   segments and asks for the mesh (getMesh), run in a Universe. */

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "jx/gc/turtle.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/universe.h"

namespace {

const int kSegments = 2000, kRings = 5;

/* A helix recorded up to, not including, its end. */
void recordHelix(jx::gc::Turtle& t) {
  t.beginCylinder();
  for (int i = 1; i < kSegments; ++i) t.move(0.05).yaw(0.02).pitch(0.004).addPoint(kRings);
  t.move(0.05);
}

void figures(benchmark::State& state, const jx::Mesh& m) {
  const double rings = kSegments * kRings + 1;
  state.counters["rings/s"] = benchmark::Counter(rings * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["vertices"] = m._impl()->vn;
  state.counters["faces"] = m._impl()->fn;
}

void BM_EndCylinderHelix(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<jx::gc::Turtle> t(new jx::gc::Turtle);
    recordHelix(*t);
    state.ResumeTiming();
    t->endCylinder(kRings);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  jx::gc::Turtle t;
  recordHelix(t);
  t.endCylinder(kRings);
  figures(state, *t.getMesh());
}
BENCHMARK(BM_EndCylinderHelix)->Unit(benchmark::kMillisecond);

void BM_GetMeshHelix(benchmark::State& state) {
  jx::gc::Turtle t;
  recordHelix(t);
  t.endCylinder(kRings);
  boost::shared_ptr<jx::Mesh> m;
  for (auto _ : state) m = t.getMesh();
  figures(state, *m);
}
BENCHMARK(BM_GetMeshHelix)->Unit(benchmark::kMillisecond);

/* The same rings, texture coordinates and triangles handed to a builder
   directly: what getMesh costs beyond building the mesh. */
void BM_MeshBuilderSameRings(benchmark::State& state) {
  jx::gc::Turtle t;
  recordHelix(t);
  t.endCylinder(kRings);
  boost::shared_ptr<jx::Mesh> source = t.getMesh();
  const jx::MeshImpl& s = *source->_impl();
  std::vector<jx::Vec3> positions;
  std::vector<vcg::Point2d> uvs;
  for (const jx::VertexImpl& v : s.vert) {
    positions.push_back(v.cP());
    uvs.push_back(v.cT().P());
  }
  std::vector<int> corners;
  for (const jx::FaceImpl& f : s.face)
    for (int k = 0; k < 3; ++k) corners.push_back(static_cast<int>(f.cV(k) - &s.vert[0]));
  boost::shared_ptr<jx::Mesh> m;
  for (auto _ : state) {
    jx::Mesh::MeshBuilder b;
    for (size_t i = 0; i < positions.size(); ++i) {
      b.addVertex(positions[i]);
      b.addVertexUV(uvs[i][0], uvs[i][1]);
    }
    for (size_t i = 0; i < corners.size(); i += 3) b.addFace(corners[i], corners[i + 1], corners[i + 2]);
    m = b.createMesh();
  }
  figures(state, *m);
}
BENCHMARK(BM_MeshBuilderSameRings)->Unit(benchmark::kMillisecond);

const char* kScript =
    "local t = jx.turtle()\n"
    "t:set_scale(0.2)\n"
    "t:begin_cylinder()\n"
    "for i = 1, 999 do t:move(0.05):yaw(0.03):roll(0.1):add_point() end\n"
    "t:move(0.05) t:end_cylinder()\n"
    "bench_turtle_mesh = t:getMesh()\n";

void BM_ScriptTurtle1000Segments(benchmark::State& state) {
  try {
    // The core scripts are staged beside this program.
    jx::Universe u(boost::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
    for (auto _ : state) u.runScript(kScript);
    u.runScript("jxu:add_mesh(bench_turtle_mesh)");
    u.update(0.01);
    if (u.meshNodes().empty()) {
      state.SkipWithError("the script made no mesh");
      return;
    }
    const jx::Mesh& m = *u.meshNodes().front()->mMesh;
    state.counters["rings/s"] = benchmark::Counter(5001.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["vertices"] = m._impl()->vn;
    state.counters["faces"] = m._impl()->fn;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ScriptTurtle1000Segments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
