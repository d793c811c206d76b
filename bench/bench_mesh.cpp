/* What the view does to every drawn mesh on every repaint (sync, and for the
   subdivision preview clone + smoothSubdivide(1)), and loading a large
   binary PLY file. */

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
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

/* Writes the grid of n x n cells as a binary little-endian PLY file. */
std::string writeGridPly(int n) {
  boost::shared_ptr<jx::Mesh> m = grid(n);
  const jx::MeshImpl& impl = *m->_impl();
  char name[] = "/tmp/jexa-bench-XXXXXX.ply";
  int fd = mkstemps(name, 4);
  if (fd < 0) return std::string();
  close(fd);
  FILE* f = std::fopen(name, "wb");
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty float x\n"
               "property float y\nproperty float z\nelement face %zu\n"
               "property list uchar int vertex_indices\nend_header\n",
               impl.vert.size(), impl.face.size());
  for (const jx::VertexImpl& v : impl.vert) {
    float p[3] = {float(v.cP()[0]), float(v.cP()[1]), float(v.cP()[2])};
    std::fwrite(p, sizeof p, 1, f);
  }
  for (const jx::FaceImpl& t : impl.face) {
    unsigned char three = 3;
    std::int32_t idx[3];
    for (int k = 0; k < 3; ++k) idx[k] = static_cast<std::int32_t>(t.cV(k) - &impl.vert[0]);
    std::fwrite(&three, 1, 1, f);
    std::fwrite(idx, sizeof idx, 1, f);
  }
  std::fclose(f);
  return name;
}

void BM_LoadBinaryPly(benchmark::State& state) {
  std::string file = writeGridPly(static_cast<int>(state.range(0)));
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
