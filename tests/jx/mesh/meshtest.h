#ifndef TESTS_JX_MESH_MESHTEST_H
#define TESTS_JX_MESH_MESHTEST_H

/* Small helpers shared by the mesh tests. */

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

namespace jxtest {

inline jx::MeshImpl& impl(const boost::shared_ptr<jx::Mesh>& m) { return *m->_impl(); }

inline double length(const vcg::Point3d& p) { return std::sqrt(p.SquaredNorm()); }

/* Vertices at the place of another. */
inline int coincidentVertices(const jx::MeshImpl& m) {
  std::vector<vcg::Point3d> at;
  for (const jx::VertexImpl& v : m.vert) at.push_back(v.cP());
  std::sort(at.begin(), at.end());
  return int(at.size() - (std::unique(at.begin(), at.end()) - at.begin()));
}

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

typedef boost::shared_ptr<jx::Mesh> MeshP;

/* What f throws as a plain string (the mesh operators' refusals), or ""
   when it throws nothing. */
inline std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* s) {
    return s;
  }
  return "";
}

/* The text of the std::runtime_error f throws (the refusals that carry a
   value), or "" when it throws nothing. */
inline std::string runtimeRefusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

/* A mesh of the given positions and index triangles. */
inline MeshP build(const std::vector<jx::Vec3>& positions, const std::vector<int>& corners) {
  jx::Mesh::MeshBuilder b;
  for (const jx::Vec3& p : positions) b.addVertex(p);
  for (size_t k = 0; k + 2 < corners.size(); k += 3) b.addFace(corners[k], corners[k + 1], corners[k + 2]);
  return b.createMesh();
}

/* An open n x n grid of unit cells in z = 0, vertex (i, j) at index
   (n + 1) j + i, counter-clockwise from +z; triangle 2 (n j + i) and the
   one after it split cell (i, j). The triangles numbered in holes are left
   out. */
inline MeshP grid(int n, const std::set<int>& holes = std::set<int>()) {
  std::vector<jx::Vec3> p;
  std::vector<int> c;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back(jx::Vec3(i, j, 0));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int v = (n + 1) * j + i, k = 2 * (n * j + i);
      if (!holes.count(k)) c.insert(c.end(), {v, v + 1, v + n + 2});
      if (!holes.count(k + 1)) c.insert(c.end(), {v, v + n + 2, v + n + 1});
    }
  return build(p, c);
}

/* A closed double pyramid: apex 0 at +y and apex 1 at -y, each of valence
   k, over a ring of k vertices (indices 2 ..) in y = 0; wound outwards. */
inline MeshP bipyramid(int k) {
  std::vector<jx::Vec3> p = {jx::Vec3(0, 1, 0), jx::Vec3(0, -1, 0)};
  std::vector<int> c;
  for (int i = 0; i < k; ++i) {
    const double a = 2 * M_PI * i / k;
    p.push_back(jx::Vec3(std::cos(a), 0, std::sin(a)));
    const int r = 2 + i, s = 2 + (i + 1) % k;
    c.insert(c.end(), {0, s, r, 1, r, s});
  }
  return build(p, c);
}

/* Three triangles on the edge 0-1. */
inline MeshP threeOnOneEdge() {
  return build({jx::Vec3(0, 0, 0), jx::Vec3(1, 0, 0), jx::Vec3(0, 1, 0), jx::Vec3(0, -1, 0), jx::Vec3(0, 0, 1)},
               {0, 1, 2, 1, 0, 3, 0, 1, 4});
}

/* The storage as bytes, with the counts: equal snapshots mean nothing was
   written. */
inline std::string snapshot(const jx::MeshImpl& m) {
  std::string s(reinterpret_cast<const char*>(m.vert.data()), m.vert.size() * sizeof(jx::VertexImpl));
  s.append(reinterpret_cast<const char*>(m.face.data()), m.face.size() * sizeof(jx::FaceImpl));
  return s + "|" + std::to_string(m.vn) + "|" + std::to_string(m.fn);
}

/* "" when the storage is sound, else the first fault: the counts match the
   deleted flags; every live face has three distinct live corners and,
   across each edge, a live face that links back and runs the edge the other
   way (one winding), or itself at a border; every vertex's face list holds
   exactly the live corners that use it; no live face and no used vertex
   keeps the VISITED mark. */
inline std::string validate(const jx::MeshImpl& m) {
  using jx::FaceImpl;
  using jx::VertexImpl;
  int vn = 0, fn = 0;
  for (const VertexImpl& v : m.vert) vn += !v.IsD();
  for (const FaceImpl& f : m.face) fn += !f.IsD();
  if (vn != m.vn || fn != m.fn) return "counts";
  std::map<const VertexImpl*, std::set<std::pair<const FaceImpl*, int> > > uses;
  for (const FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    const std::string at = "face " + std::to_string(&f - &m.face[0]);
    if (f.IsV()) return at + " visited";
    for (int i = 0; i < 3; ++i) {
      const long vi = jx::_slotIndex(m.vert, f.cV(i));
      if (vi < 0 || m.vert[vi].IsD() || f.cV(i) == f.cV((i + 1) % 3)) return at + " corners";
      uses[f.cV(i)].insert(std::make_pair(&f, i));
      const FaceImpl* g = f.cFFp(i);
      const int j = f.cFFi(i);
      if (jx::_slotIndex(m.face, g) < 0 || g->IsD() || j < 0 || j > 2) return at + " link";
      if (g->cFFp(j) != &f || g->cFFi(j) != i) return at + " link not symmetric";
      if (g == &f) {
        if (j != i) return at + " border";
      } else if (g->cV(j) != f.cV((i + 1) % 3) || g->cV((j + 1) % 3) != f.cV(i)) {
        return at + " winding";
      }
    }
  }
  for (const VertexImpl& v : m.vert) {
    if (v.IsD()) continue;
    const std::string at = "vertex " + std::to_string(&v - &m.vert[0]);
    std::set<std::pair<const FaceImpl*, int> > listed;
    const FaceImpl* f = v.cVFp();
    int i = v.cVFi();
    while (f) {
      if (jx::_slotIndex(m.face, f) < 0 || f->IsD() || i < 0 || i > 2 || f->cV(i) != &v ||
          !listed.insert(std::make_pair(f, i)).second)
        return at + " face list";
      const FaceImpl* n = f->cVFp(i);
      i = f->cVFi(i);
      f = n;
    }
    if (listed != uses[&v]) return at + " face list incomplete";
    if (!listed.empty() && v.IsV()) return at + " visited";
  }
  return "";
}

}  // namespace jxtest

#endif
