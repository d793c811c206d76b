/* What the view does to every drawn mesh on every repaint (sync, and for the
   subdivision preview clone + smoothSubdivide(1)), and loading a large
   binary PLY file. */

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
