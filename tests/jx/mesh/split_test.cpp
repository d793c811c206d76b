/* Edge split: counts, the new vertex, winding, handles across a move of the
   storage, and refusals that change nothing. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "jx/mesh/face.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/meshoperators_vcg.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"

using jx::FaceProxy;
using jx::Mesh;
using jx::MeshImpl;
using jx::Pos;
using jx::Vec3;
using jx::VertexProxy;
using jxtest::impl;
using jxtest::MeshP;
using jxtest::refusal;

namespace {

typedef boost::shared_ptr<VertexProxy> VP;
typedef boost::shared_ptr<FaceProxy> FP;

}  // namespace

TEST(MeshSplitEdge, TwoFacesBecomeFourAroundTheMidpoint) {
  MeshP m = Mesh::Primitives::Octahedron();
  MeshImpl& s = impl(m);
  impl(m).vert[0].C() = vcg::Color4b(10, 20, 30, 40);
  impl(m).vert[0].T().P() = vcg::Point2d(0.5, 0.5);
  FP f = m->_newSP(&s.face[0]);
  VP a = f->getV(1), b = f->getV(0), c = f->getV(2);
  jx::VertexSet all = m->selectAllVertices();
  // The face across the edge from b to a.
  Pos across(f, a);
  across.flipF();
  FP g = across.getF();
  FP kept = m->_newSP(&s.face[7]);
  ASSERT_FALSE(*kept == *g);
  const Vec3 mid = (a->getPos() + b->getPos()) * 0.5;
  s.vert.shrink_to_fit();
  s.face.shrink_to_fit();
  const jx::VertexImpl* oldVertices = &s.vert[0];

  jx::splitEdge(m.get(), Pos(f, a));
  ASSERT_NE(oldVertices, &s.vert[0]) << "the vertex storage moved";
  EXPECT_EQ(7, s.vn);
  EXPECT_EQ(10, s.fn);
  EXPECT_EQ(12u, s.face.size());
  EXPECT_TRUE(s.face[0].IsD());
  EXPECT_EQ("", jxtest::validate(s)) << "the new faces keep the winding";
  EXPECT_TRUE(jxtest::isClosed(s));
  EXPECT_EQ(mid, Vec3(s.vert[6].cP()));
  EXPECT_EQ(vcg::Color4b(255, 255, 255, 255), s.vert[6].cC()) << "a fresh vertex, not interpolated";
  EXPECT_EQ(vcg::Point2d(0, 0), s.vert[6].cT().P());
  EXPECT_FALSE(f->isValid());
  EXPECT_FALSE(g->isValid());
  EXPECT_EQ(mid, (a->getPos() + b->getPos()) * 0.5) << "vertex handles follow the moved storage";
  int i = 0;
  for (const VP& h : *all) EXPECT_EQ(&s.vert[i++], h->_element());
  EXPECT_TRUE(c->isValid());
  EXPECT_EQ(&s.face[7], kept->_element()) << "face handles follow too";

  // Again, on an edge at the new vertex.
  VP m6 = m->_newSP(&s.vert[6]);
  jx::splitEdge(m.get(), Pos(m6->getAdjacentFace(), m6));
  EXPECT_EQ(8, s.vn);
  EXPECT_EQ(12, s.fn);
  EXPECT_EQ(16u, s.face.size());
  EXPECT_EQ("", jxtest::validate(s));

  // A clone keeps the deleted slots and is sound.
  MeshP copy = m->clone();
  EXPECT_EQ(16u, impl(copy).face.size());
  EXPECT_EQ("", jxtest::validate(impl(copy)));
}

/* Ends whose sum overflows still have the point halfway between them:
   every edge of a cube reaching to 1e308, and one to either end of the
   double range. */
TEST(MeshSplitEdge, MidpointOfFarEndsIsFinite) {
  const double top = std::numeric_limits<double>::max();
  struct Row {
    double scale;
    int face, corner;
  };
  for (const Row& r : {Row{1e308, 0, 0}, Row{1e308, 5, 1}, Row{1e308, 11, 2}, Row{top, 3, 0}}) {
    MeshP m = Mesh::Primitives::Cube();
    m->applyTransform(jx::Mat4().setScale(r.scale));
    FP f = m->_newSP(&impl(m).face[r.face]);
    VP a = f->getV(r.corner), b = f->getV((r.corner + 2) % 3);
    const Vec3 pa = a->getPos(), pb = b->getPos();
    jx::splitEdge(m.get(), Pos(f, a));
    const Vec3 mid = impl(m).vert.back().cP();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pa[k] == pb[k] ? pa[k] : 0, mid[k]) << r.face << " " << k;
    EXPECT_EQ("", jxtest::validate(impl(m)));
  }
}

TEST(MeshSplitEdge, EitherEndOfTheEdgeKeepsTheWinding) {
  // The cursor on the same edge from its other end, and across it.
  const std::function<void(Pos&)> turns[] = {
      [](Pos& p) { p.flipV(); },
      [](Pos& p) { p.flipF(); },
      [](Pos& p) { p.flipF(); p.flipV(); },
  };
  for (const auto& turn : turns) {
    MeshP m = Mesh::Primitives::Icosahedron();
    FP f = m->_newSP(&impl(m).face[5]);
    Pos p(f, f->getV(0));
    turn(p);
    jx::splitEdge(m.get(), p);
    EXPECT_EQ("", jxtest::validate(impl(m)));
    EXPECT_EQ(13, impl(m).vn);
  }
}

TEST(MeshSplitEdge, RefusalsLeaveTheMeshAsItWas) {
  MeshP other = Mesh::Primitives::Octahedron();
  FP of = other->selectRandomFace();
  Pos foreign(of, of->getV(0));
  struct Row {
    MeshP mesh;
    std::function<Pos(Mesh&)> cursor;
    std::string text;
  };
  const Row rows[] = {
      // The lower border edge of a one-cell grid.
      {jxtest::grid(1), [](Mesh& m) { FP f = m._newSP(&m._impl()->face[0]); return Pos(f, 0, f->getV(0)); },
       "splitEdge failed, is edge correctly formed?"},
      {jxtest::threeOnOneEdge(), [](Mesh& m) { FP f = m._newSP(&m._impl()->face[0]); return Pos(f, 0, f->getV(1)); },
       "splitEdge failed, is edge correctly formed?"},
      {Mesh::Primitives::Octahedron(), [&](Mesh&) { return foreign; }, "Handle belongs to another mesh"},
      {Mesh::Primitives::Octahedron(),
       [](Mesh& m) {
         VP v = m.selectRandomVertex();
         Pos p(v->getAdjacentFace(), v);
         m.subdivide(1);
         return p;
       },
       "Stale pos: make it again from handles"},
  };
  for (const Row& r : rows) {
    const Pos p = r.cursor(*r.mesh);
    const std::string before = jxtest::snapshot(impl(r.mesh));
    EXPECT_EQ(r.text, refusal([&] { jx::splitEdge(r.mesh.get(), p); }));
    EXPECT_EQ(before, jxtest::snapshot(impl(r.mesh)));
  }
  // A cursor on a slot that an earlier split deleted, at the storage level
  // where no stamp guards it.
  MeshP once = Mesh::Primitives::Octahedron();
  FP f0 = once->_newSP(&impl(once).face[0]);
  jx::splitEdge(once.get(), Pos(f0, f0->getV(1)));
  vcg::face::Pos<jx::FaceImpl> onDeleted;
  onDeleted.f = &impl(once).face[0];
  onDeleted.z = 0;
  onDeleted.v = impl(once).face[0].V(1);
  std::vector<jx::VertexImpl**> noVertices;
  std::vector<jx::FaceImpl**> noFaces;
  const std::string split = jxtest::snapshot(impl(once));
  EXPECT_EQ("splitEdge failed, is edge correctly formed?",
            refusal([&] { jx::Extrude::splitEdge(once->_impl(), onDeleted, noVertices, noFaces); }));
  EXPECT_EQ(split, jxtest::snapshot(impl(once)));

  // A cursor whose mesh is gone.
  MeshP brief = Mesh::Primitives::Octahedron();
  FP f = brief->selectRandomFace();
  Pos p(f, f->getV(2));
  brief.reset();
  MeshP fresh = Mesh::Primitives::Octahedron();
  EXPECT_EQ("Stale pos: make it again from handles", refusal([&] { jx::splitEdge(fresh.get(), p); }));
}
