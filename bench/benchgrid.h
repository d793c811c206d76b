#ifndef BENCH_BENCHGRID_H
#define BENCH_BENCHGRID_H

/* The test mesh of the benchmarks: a wavy square grid of n x n cells, two
   triangles each (2 n^2 faces, (n + 1)^2 vertices, vertex (i, j) at index
   (n + 1) i + j), and the files the load benchmarks read it from. */

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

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

/* A new empty temporary file name ending in suffix ("" when none can be
   made); the caller removes the file. */
inline std::string tempFile(const char* suffix) {
  std::string name = std::string("/tmp/jexa-bench-XXXXXX") + suffix;
  int fd = mkstemps(&name[0], static_cast<int>(std::string(suffix).size()));
  if (fd < 0) return std::string();
  close(fd);
  return name;
}

/* The mesh as a binary little-endian PLY file of float positions and int
   index triangles; "" when it cannot be written. */
inline std::string writePly(const jx::MeshImpl& m) {
  std::string name = tempFile(".ply");
  FILE* f = name.empty() ? 0 : std::fopen(name.c_str(), "wb");
  if (!f) return std::string();
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty float x\n"
               "property float y\nproperty float z\nelement face %zu\n"
               "property list uchar int vertex_indices\nend_header\n",
               m.vert.size(), m.face.size());
  for (const jx::VertexImpl& v : m.vert) {
    float p[3] = {float(v.cP()[0]), float(v.cP()[1]), float(v.cP()[2])};
    std::fwrite(p, sizeof p, 1, f);
  }
  for (const jx::FaceImpl& t : m.face) {
    unsigned char three = 3;
    std::int32_t idx[3];
    for (int k = 0; k < 3; ++k) idx[k] = static_cast<std::int32_t>(t.cV(k) - &m.vert[0]);
    std::fwrite(&three, 1, 1, f);
    std::fwrite(idx, sizeof idx, 1, f);
  }
  return std::fclose(f) == 0 ? name : std::string();
}

/* The mesh as an ASCII OBJ file of positions and triangles. */
inline std::string writeObj(const jx::MeshImpl& m) {
  std::string name = tempFile(".obj");
  FILE* f = name.empty() ? 0 : std::fopen(name.c_str(), "w");
  if (!f) return std::string();
  for (const jx::VertexImpl& v : m.vert) std::fprintf(f, "v %.7g %.7g %.7g\n", v.cP()[0], v.cP()[1], v.cP()[2]);
  for (const jx::FaceImpl& t : m.face)
    std::fprintf(f, "f %ld %ld %ld\n", long(t.cV(0) - &m.vert[0]) + 1, long(t.cV(1) - &m.vert[0]) + 1,
                 long(t.cV(2) - &m.vert[0]) + 1);
  return std::fclose(f) == 0 ? name : std::string();
}

}  // namespace bench

#endif
