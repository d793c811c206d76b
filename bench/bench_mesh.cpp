/* What the view does to every drawn mesh on every repaint (sync, and for the
   subdivision preview clone + smoothSubdivide(1)), loading a large binary
   PLY file, and apply_transform on a million vertices beside the ways it
   was done before. */

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "jx/math/finite.h"
#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "benchgrid.h"

namespace {

using bench::grid;

/* about 10k and 200k faces */
const int kSmall = 71, kLarge = 316;

void BM_Sync(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = grid(static_cast<int>(state.range(0)));
  for (auto _ : state) m->sync();
  state.counters["faces"] = static_cast<double>(m->_impl()->fn);
}
BENCHMARK(BM_Sync)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_CloneSmoothSubdivide(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    boost::shared_ptr<jx::Mesh> preview = m->clone();
    preview->smoothSubdivide(1);
    benchmark::DoNotOptimize(preview->_impl()->fn);
  }
  state.counters["faces"] = static_cast<double>(m->_impl()->fn);
}
BENCHMARK(BM_CloneSmoothSubdivide)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void BM_LoadBinaryPly(benchmark::State& state) {
  std::string file = bench::writePly(*grid(static_cast<int>(state.range(0)))->_impl());
  if (file.empty()) {
    state.SkipWithError("cannot write the PLY file");
    return;
  }
  size_t faces = 0;
  for (auto _ : state) faces = jx::Mesh::Load(file)->_impl()->face.size();
  state.counters["faces"] = static_cast<double>(faces);
  std::remove(file.c_str());
}
BENCHMARK(BM_LoadBinaryPly)->Arg(kLarge)->Unit(benchmark::kMillisecond);

/* apply_transform's positions as they were done, kept to measure against:
   each one computed twice, first for the check, called out of line, then
   a pass for the vertex normals; and before there was any check. */
void twoPasses(jx::Mesh& mesh, const jx::Mat4& m) {
  jx::requireFiniteTransform("applyTransform", m, "a matrix");
  const jx::Mat4::Base& map = m;
  for (const jx::VertexImpl& v : mesh._impl()->vert)
    if (!v.IsD()) jx::requireFiniteVector("applyTransform", map * v.cP(), "position");
  for (jx::VertexImpl& v : mesh._impl()->vert)
    if (!v.IsD()) v.P() = map * v.P();
  mesh._transformNormals(m);
}
void unchecked(jx::Mesh& mesh, const jx::Mat4& m) {
  const jx::Mat4::Base& map = m;
  for (jx::VertexImpl& v : mesh._impl()->vert)
    if (!v.IsD()) v.P() = map * v.P();
  mesh._transformNormals(m);
}

/* A small turn with a shift and a scale, and its way back: the grid stays
   where it is over any number of calls. */
template <void (*Apply)(jx::Mesh&, const jx::Mat4&)>
void BM_ApplyTransform(benchmark::State& state) {
  boost::shared_ptr<jx::Mesh> m = grid(999);  // 1,000,000 vertices
  jx::Mat4 there, back, turn, shift, scale;
  turn.setRotateRad(0.01, 0, 1, 0);
  shift.setTranslate(0.5, -0.25, 2);
  scale.setScale(1.5);
  there = shift * turn * scale;
  back = jx::Mat4(vcg::Inverse(static_cast<const jx::Mat4::Base&>(there)));
  bool out = true;
  for (auto _ : state) {
    Apply(*m, out ? there : back);
    out = !out;
  }
  state.counters["vertices"] = static_cast<double>(m->_impl()->vn);
}
void applyNow(jx::Mesh& mesh, const jx::Mat4& m) { mesh.applyTransform(m); }
BENCHMARK_TEMPLATE(BM_ApplyTransform, applyNow)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_TEMPLATE(BM_ApplyTransform, twoPasses)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_TEMPLATE(BM_ApplyTransform, unchecked)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
