#ifndef TESTS_JX_GC_TUBE_CHECK_H
#define TESTS_JX_GC_TUBE_CHECK_H

/* What a swept tube must be: the mesh library's own cleaning checks, the
   open ends, and the enclosed volume once every open end is closed by a fan
   to its centre (positive when the normals point out). */

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "vcg/complex/algorithms/clean.h"

namespace jxtest {

struct TubeReport {
  int nonManifoldEdges = 0;
  int nonManifoldVertices = 0;
  bool coherent = false;
  int components = 0;
  int borderEdges = 0;
  int borderLoops = 0;
  bool finite = true;
  /* Vertices at v = 0: the points of every start ring. */
  int startRingPoints = 0;
  double closedVolume = 0;
};

inline std::ostream& operator<<(std::ostream& os, const TubeReport& r) {
  return os << "non-manifold edges " << r.nonManifoldEdges << ", vertices " << r.nonManifoldVertices
            << ", coherent " << r.coherent << ", components " << r.components << ", border edges "
            << r.borderEdges << ", border loops " << r.borderLoops << ", start ring points "
            << r.startRingPoints << ", finite " << r.finite << ", closed volume " << r.closedVolume;
}

inline double signedVolume(const vcg::Point3d& a, const vcg::Point3d& b, const vcg::Point3d& c) {
  return a * (b ^ c) / 6;
}

inline TubeReport checkTube(jx::Mesh& mesh) {
  typedef vcg::tri::Clean<jx::MeshImpl> Clean;
  jx::MeshImpl& m = *mesh._impl();
  TubeReport r;
  for (const jx::VertexImpl& v : m.vert) {
    for (int k = 0; k < 3; ++k) r.finite = r.finite && std::isfinite(v.cP()[k]);
    r.startRingPoints += v.cT().P()[1] == 0;
  }
  if (m.fn == 0) return r;
  // Not CountNonManifoldEdgeFF: it takes three face flag bits per call and
  // never gives them back, so a few calls in one process use them all up.
  int edges = 0, borders = 0;
  Clean::CountEdgeNum(m, edges, borders, r.nonManifoldEdges);
  r.nonManifoldVertices = Clean::CountNonManifoldVertexFF(m, false);
  r.coherent = Clean::IsCoherentlyOrientedMesh(m);
  r.components = Clean::CountConnectedComponents(m);
  // Open edges as they run in their faces, then each loop of them closed.
  std::map<const jx::VertexImpl*, const jx::VertexImpl*> next;
  for (const jx::FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    r.closedVolume += signedVolume(f.cV(0)->cP(), f.cV(1)->cP(), f.cV(2)->cP());
    for (int i = 0; i < 3; ++i)
      if (f.cFFp(i) == &f) next[f.cV(i)] = f.cV((i + 1) % 3);
  }
  r.borderEdges = static_cast<int>(next.size());
  while (!next.empty()) {
    std::map<const jx::VertexImpl*, const jx::VertexImpl*> loop;
    vcg::Point3d centre(0, 0, 0);
    for (const jx::VertexImpl* v = next.begin()->first; next.count(v); v = loop[v]) {
      loop[v] = next[v];
      next.erase(v);
      centre += v->cP();
    }
    centre /= static_cast<double>(loop.size());
    ++r.borderLoops;
    for (const auto& e : loop) r.closedVolume += signedVolume(e.second->cP(), e.first->cP(), centre);
  }
  return r;
}

/* The checks every mesh of separate cylinders passes; each cylinder is one
   component with one open end, its start. A count below 0 takes as many
   cylinders as there are open ends. */
inline void expectClosedTubes(jx::Mesh& mesh, int cylinders, const char* what) {
  const TubeReport r = checkTube(mesh);
  if (cylinders < 0) cylinders = r.borderLoops;
  EXPECT_EQ(r.borderLoops, cylinders) << what << ": " << r;
  EXPECT_EQ(r.nonManifoldEdges, 0) << what << ": " << r;
  EXPECT_EQ(r.nonManifoldVertices, 0) << what << ": " << r;
  EXPECT_TRUE(r.coherent) << what << ": " << r;
  EXPECT_EQ(r.components, cylinders) << what << ": " << r;
  EXPECT_EQ(r.borderEdges, r.startRingPoints) << what << ": " << r;
  EXPECT_TRUE(r.finite) << what << ": " << r;
  EXPECT_GT(r.closedVolume, 0) << what << ": " << r;
}

/* The storage's positions, normals, texture coordinates and faces bit for
   bit (FNV-1a): equal digests mean the same mesh. */
inline uint64_t meshDigest(const jx::Mesh& mesh) {
  const jx::MeshImpl& m = *mesh._impl();
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](double d) {
    unsigned char b[sizeof d];
    std::memcpy(b, &d, sizeof d);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  };
  add(m.vn);
  add(m.fn);
  for (const jx::VertexImpl& v : m.vert)
    for (int k = 0; k < 3; ++k) {
      add(v.cP()[k]);
      add(v.cN()[k]);
      if (k < 2) add(v.cT().P()[k]);
    }
  for (const jx::FaceImpl& f : m.face)
    for (int k = 0; k < 3; ++k) add(static_cast<double>(f.cV(k) - &m.vert[0]));
  return h;
}

/* The farthest a vertex of b lies from its counterpart in a, moved by
   place; infinite where the meshes differ in size. */
inline double farthestApart(const jx::Mesh& a, const jx::Mesh& b, const jx::Mat4& place = jx::Mat4::Identity()) {
  const jx::MeshImpl &ma = *a._impl(), &mb = *b._impl();
  if (ma.vn != mb.vn) return INFINITY;
  double worst = 0;
  for (int k = 0; k < ma.vn; ++k)
    worst = std::max(worst, jx::distance(jx::Vec3(mb.vert[k].cP()), place * jx::Vec3(ma.vert[k].cP())));
  return worst;
}

}  // namespace jxtest

#endif
