/* A refinement pass must never run on edges it cannot follow. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using jx::Mesh;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;

MeshP build(int vertices, const std::vector<int>& corners) {
  Mesh::MeshBuilder b;
  for (int i = 0; i < vertices; ++i) b.addVertex(i % 3, i / 3, (i * 7) % 5);
  for (size_t k = 0; k + 2 < corners.size(); k += 3) b.addFace(corners[k], corners[k + 1], corners[k + 2]);
  return b.createMesh();
}

}  // namespace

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
