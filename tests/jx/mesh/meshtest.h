#ifndef TESTS_JX_MESH_MESHTEST_H
#define TESTS_JX_MESH_MESHTEST_H

/* Small helpers shared by the mesh tests. */

#include <cmath>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

namespace jxtest {

inline jx::MeshImpl& impl(const boost::shared_ptr<jx::Mesh>& m) { return *m->_impl(); }

inline double length(const vcg::Point3d& p) { return std::sqrt(p.SquaredNorm()); }

/* Every live face has a neighbour across each of its edges. */
inline bool isClosed(const jx::MeshImpl& m) {
  for (const jx::FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i)
        if (f.cFFp(i) == &f) return false;
  return true;
}

/* The index of the first vertex from index first on that lies at (x, y),
   or -1. */
inline int findVertexXY(const jx::MeshImpl& m, double x, double y, size_t first = 0) {
  for (size_t i = first; i < m.vert.size(); ++i)
    if (std::fabs(m.vert[i].cP()[0] - x) < 1e-9 && std::fabs(m.vert[i].cP()[1] - y) < 1e-9)
      return static_cast<int>(i);
  return -1;
}

}  // namespace jxtest

#endif
