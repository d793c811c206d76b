/* The most memory a mesh load holds at once: the heap (every operator new
   of the program is counted) and the private copy of the file that the
   OBJ importer reads, which is no heap. OBJ files with texture coordinates
   or normals go through the importer, read in two ways side by side: the
   copy given back as the importer reads it (what loads do), and the copy
   held whole until the importer is done (what they did). The heap alone
   is what loads held before the importer read a copy at all: it read the
   file itself, with the same tables, and nothing besides. */

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshfile.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshload.h"
#include "bench_support.h"
#include "jx/limits/heap_peak.h"
#include "support/meshfiles.h"

namespace {

// 90,601 vertices, 180,000 faces.
const int kCells = 300;

// The copy's bytes are counted with the heap, or not.
bool gCountCopy = true;
void copyHeld(long long bytes) {
  if (gCountCopy) jxtest::holdBesides(bytes);
}
const bool kCopiesCounted = (jx::_privateCopyHeld = copyHeld, true);

double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

/* Loads of an OBJ grid with texture coordinates (layout 1), normals (2)
   or both (3), the copy held whole (range 1) or not: the peak with the
   copy, the heap's alone, and how far the first is above the second. */
void BM_ObjLoadPeak(benchmark::State& state) {
  (void)kCopiesCounted;
  const bool held = state.range(1) != 0;
  jxtest::ObjLayout layout;
  layout.texture = (state.range(0) & 1) != 0;
  layout.normals = (state.range(0) & 2) != 0;
  const std::string content = jxtest::objFile(jxtest::Grid(kCells, jxtest::Grid::TRIANGLES), layout);
  bench::TempFolder folder;
  const std::string path = folder.file("grid.obj");
  std::ofstream(path, std::ios::binary) << content;
  std::size_t withCopy = 0, heap = 0, faces = 0;
  for (auto _ : state) {
    gCountCopy = true;
    withCopy = std::max(withCopy, jxtest::peakOf([&] { faces = jx::_loadMesh(path, true, 0, nullptr, held)->_impl()->face.size(); }));
    gCountCopy = false;
    heap = std::max(heap, jxtest::peakOf([&] { jx::_loadMesh(path, true, 0, nullptr, held); }));
  }
  if (faces == 0) state.SkipWithError("the grid did not load");
  state.SetLabel(held ? "copy held whole (as it was)" : "copy given back as read");
  state.counters["file_MiB"] = mib(static_cast<double>(content.size()));
  state.counters["peak_MiB"] = mib(static_cast<double>(withCopy));
  state.counters["heap_MiB"] = mib(static_cast<double>(heap));
  state.counters["over_heap_pc"] = 100.0 * (static_cast<double>(withCopy) / static_cast<double>(heap) - 1);
}
BENCHMARK(BM_ObjLoadPeak)
    ->ArgNames({"vt1_vn2", "held"})
    ->ArgsProduct({{1, 2, 3}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
