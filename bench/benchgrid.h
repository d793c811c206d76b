#ifndef BENCH_BENCHGRID_H
#define BENCH_BENCHGRID_H

/* The test mesh of the benchmarks: a wavy square grid of n x n cells, two
   triangles each (2 n^2 faces, (n + 1)^2 vertices, vertex (i, j) at index
   (n + 1) i + j). */

#include <cmath>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"

namespace bench {

inline boost::shared_ptr<jx::Mesh> grid(int n) {
  std::vector<jx::Vec3> positions;
  std::vector<boost::tuple<int, int, int> > triangles;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      positions.push_back(jx::Vec3(i, 0.2 * std::sin(0.3 * i) * std::cos(0.2 * j), j));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      triangles.push_back(boost::make_tuple(a, b, d));
      triangles.push_back(boost::make_tuple(a, d, c));
    }
  return jx::Mesh::MeshBuilder::createMesh(positions, triangles);
}

}  // namespace bench

#endif
