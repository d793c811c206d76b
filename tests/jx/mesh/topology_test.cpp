/* The adjacency rebuild behind clone, load and subdivision must give the
   links the library's own rebuild gives, and a refinement pass must never
   run on edges it cannot follow. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcg/complex/algorithms/update/topology.h"

using jx::FaceImpl;
using jx::Mesh;
using jx::MeshImpl;
using jx::Vec3;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;
typedef vcg::tri::UpdateTopology<MeshImpl> Topology;

MeshP build(int vertices, const std::vector<int>& corners) {
  Mesh::MeshBuilder b;
  for (int i = 0; i < vertices; ++i) b.addVertex(i % 3, i / 3, (i * 7) % 5);
  for (size_t k = 0; k + 2 < corners.size(); k += 3) b.addFace(corners[k], corners[k + 1], corners[k + 2]);
  return b.createMesh();
}

/* Face-face and vertex-face links of every live element, as indices. */
std::vector<long> links(const MeshImpl& m) {
  std::vector<long> r;
  auto face = [&](const FaceImpl* f) { return f ? static_cast<long>(f - &m.face[0]) : -1L; };
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i) {
        r.push_back(face(f.cFFp(i)));
        r.push_back(f.cFFi(i));
        r.push_back(face(f.cVFp(i)));
        r.push_back(f.cVFi(i));
      }
  for (const jx::VertexImpl& v : m.vert) {
    r.push_back(face(v.cVFp()));
    r.push_back(v.cVFi());
  }
  return r;
}

}  // namespace

TEST(MeshTopology, RebuildMatchesTheLibrarys) {
  MeshP sphere = Mesh::Primitives::Sphere();
  MeshP cone = Mesh::Primitives::Cone(1, 0.5, 9);
  MeshP open = build(9, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6});
  MeshP deleted = build(9, {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6});
  impl(deleted).face[3].SetD();
  --impl(deleted).fn;
  MeshP threeOnAnEdge = build(5, {0, 1, 2, 1, 0, 3, 0, 1, 4});
  MeshP fourOnAnEdge = build(6, {0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5});
  MeshP doubleSided = build(3, {0, 1, 2, 0, 2, 1});
  struct Case {
    const char* name;
    MeshP mesh;
    bool manifold;
  } cases[] = {{"sphere", sphere, true},          {"cone", cone, true},
               {"open", open, true},              {"deleted", deleted, true},
               {"three", threeOnAnEdge, false},   {"four", fourOnAnEdge, false},
               {"double", doubleSided, true}};
  for (const Case& c : cases) {
    MeshImpl& m = impl(c.mesh);
    Topology::VertexFace(m);
    Topology::FaceFace(m);
    const std::vector<long> expected = links(m);
    for (FaceImpl& f : m.face) f.FFp(0) = &f;  // stale links must not survive
    EXPECT_EQ(c.manifold, jx::_updateTopology(m)) << c.name;
    EXPECT_EQ(expected, links(m)) << c.name;
    EXPECT_EQ(expected, links(impl(c.mesh->clone()))) << c.name;
  }
}

TEST(MeshTopology, SubdivisionStopsBeforeAPassItCannotFollow) {
  // Two faces on the same three corners: one pass is fine, but it leaves
  // four faces on each inner edge, which a second pass cannot follow.
  for (int n : {2, 3}) {
    MeshP m = build(3, {0, 1, 2, 0, 2, 1});
    boost::shared_ptr<jx::Proxy<jx::VertexImpl> > handle(
        new jx::Proxy<jx::VertexImpl>(m.get(), &impl(m).vert[2]));
    m->_vpl().push_back(handle);
    EXPECT_THROW(m->smoothSubdivide(n), const char*);
    EXPECT_EQ(8, impl(m).fn);
    EXPECT_EQ(6u, impl(m).vert.size());
    EXPECT_EQ(&impl(m).vert[2], handle->_element());
    EXPECT_THROW(m->subdivide(1), const char*);
    EXPECT_EQ(8, impl(m).fn);
  }
  MeshP once = build(3, {0, 1, 2, 0, 2, 1});
  once->subdivide(1);
  EXPECT_EQ(8, impl(once).fn);
}
