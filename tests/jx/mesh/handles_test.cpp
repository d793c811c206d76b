/* Vertex and face handles, the mesh's selections and handle lists, and the
   face-edge-vertex cursor: what they read and write, and what they refuse. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "jx/mesh/face.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"

using jx::FaceImpl;
using jx::FaceProxy;
using jx::Mesh;
using jx::Pos;
using jx::Vec3;
using jx::VertexImpl;
using jx::VertexProxy;
using jxtest::impl;
using jxtest::MeshP;
using jxtest::refusal;

namespace {

typedef boost::shared_ptr<VertexProxy> VP;
typedef boost::shared_ptr<FaceProxy> FP;

// Renders a value through its operator<<, so the tests can compare what handles and cursors print.
template <class T>
std::string text(const T& t) {
  std::ostringstream os;
  os << t;
  return os.str();
}

}  // namespace

// Two handles made for one element are separate objects that compare equal and print alike.
// Identity therefore lies in the element, and pointer comparison of handles would give the wrong
// answer.
TEST(MeshHandles, MadeByTheMeshAndRegistered) {
  MeshP m = Mesh::Primitives::Cube();
  VP a = m->_newSP(&impl(m).vert[3]), b = m->_newSP(&impl(m).vert[3]);
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(text(*a), text(*b));
  EXPECT_EQ(2u, m->_vpl().size());

  jx::VertexSet first = m->selectAllVertices(), second = m->selectAllVertices();
  ASSERT_EQ(8u, first->size());
  // Both selections and the first two handles are still held, so the list has 2 + 8 + 8 = 18
  // entries: handles to the same vertex are not shared or merged.
  EXPECT_EQ(18u, m->_vpl().size());
  auto s = second->begin();
  int i = 0;
  for (const VP& h : *first) {
    // A selection follows storage order, so its i-th handle points at slot i. Later tests rely on
    // this when they take front(), back() or the fourth handle.
    EXPECT_EQ(&impl(m).vert[i++], h->_element());
    EXPECT_TRUE(*h == **s++);
  }
  EXPECT_EQ(12u, m->selectAllFaces()->size());

  // An isolated vertex has no adjacent face: the handle is registered all
  // the same.
  MeshP lone = jxtest::build({Vec3(1, 2, 3)}, {});
  FP none = lone->selectRandomVertex()->getAdjacentFace();
  EXPECT_FALSE(none->isValid());
  EXPECT_EQ(1u, lone->_fpl().size());
  // With one vertex each draw must land on slot 0; repeating it would catch an index that
  // sometimes runs past the end.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(&impl(lone).vert[0], lone->selectRandomVertex()->_element());

  // With nothing to select, the random selections still return a handle object that can be asked
  // isValid(), not a null pointer, while selecting all gives an empty list.
  MeshP empty(new Mesh);
  EXPECT_FALSE(empty->selectRandomVertex()->isValid());
  EXPECT_FALSE(empty->selectRandomFace()->isValid());
  EXPECT_TRUE(empty->selectAllFaces()->empty());
}

// Splitting an edge leaves deleted faces in their slots, so picking a slot at random is not
// enough: neither the random draw nor the full selection may hand out a deleted one.
TEST(MeshHandles, RandomSelectionDrawsLiveElementsOnly) {
  MeshP m = Mesh::Primitives::Tetrahedron();
  VP v = m->selectAllVertices()->front();
  jx::splitEdge(m.get(), Pos(v->getAdjacentFace(), v));
  // The tetrahedron's 4 faces become 8 slots: the two beside the split edge are marked deleted and
  // four are appended, which leaves 4 - 2 + 4 = 6 live.
  ASSERT_EQ(8u, impl(m).face.size());
  std::srand(7);
  std::vector<int> drawn(8, 0);
  // 400 draws over 6 live faces average about 67 each, so a floor of 20 tolerates chance but
  // catches a face that is hardly ever drawn. The draws are counted by slot so that deleted ones
  // can be checked for exactly 0.
  for (int k = 0; k < 400; ++k) ++drawn[jx::_slotIndex(impl(m).face, m->selectRandomFace()->_element())];
  for (int k = 0; k < 8; ++k) {
    if (impl(m).face[k].IsD())
      EXPECT_EQ(0, drawn[k]) << "slot " << k;
    else
      EXPECT_GT(drawn[k], 20) << "slot " << k;
  }
  jx::FaceSet live = m->selectAllFaces();
  EXPECT_EQ(6u, live->size());
  for (const FP& f : *live) EXPECT_FALSE(f->_element()->IsD());
}

// The mesh lists its handles without keeping them alive: entries whose handle has gone must be
// cleared out as new ones are made, and those still held must be repointed when the vertex storage
// moves.
TEST(MeshHandles, ListsDropWhatOnlyTheyHold) {
  MeshP m = Mesh::Primitives::Sphere();
  VP kept = m->selectRandomVertex();
  const Vec3 where = kept->getPos();
  jx::VertexSet held = m->selectAllVertices();
  // Each result is dropped at once. Without clearing, the list would grow to more than 642,000
  // entries; the bound below is 3,852, against the 643 that are really held.
  for (int k = 0; k < 1000; ++k) m->selectAllVertices();
  EXPECT_LT(m->_vpl().size(), 6u * 642) << "selections whose results are gone stay bounded";
  // Whatever a caller still holds stays listed and follows the storage.
  std::vector<Vec3> before;
  for (const VP& h : *held) before.push_back(h->getPos());
  // Giving up spare capacity makes the vertices appended by extrude force a reallocation. The
  // request is not binding on the library, so the move itself is asserted below.
  impl(m).vert.shrink_to_fit();
  // Kept only to compare addresses. Once the storage has moved it must not be read through.
  const VertexImpl* old = &impl(m).vert[0];
  jx::extrude(m.get(), *held->back(), 1, Vec3(0, 0, 1), 0.5);
  ASSERT_NE(old, &impl(m).vert[0]) << "the storage moved";
  EXPECT_EQ(where, kept->getPos());
  EXPECT_EQ(&impl(m).vert[641], held->back()->_element());
  // Extruding moves the chosen vertex itself, by 0.5 along z, and leaves the other old vertices in
  // place, so only the last expected position changes.
  before.back() += Vec3(0, 0, 0.5);
  auto b = before.begin();
  for (const VP& h : *held) EXPECT_EQ(*b++, h->getPos());
}

TEST(MeshHandles, ColoursAreClampedBytes) {
  MeshP m = jxtest::build({Vec3(0, 0, 0)}, {});
  VP v = m->selectRandomVertex();
  // The reference looks straight into the vertex storage, which holds good here because nothing in
  // this test adds a vertex.
  vcg::Color4b& c = impl(m).vert[0].C();
  struct Row {
    Vec3 in;
    bool vector;
    vcg::Color4b stored;
  };
  // Each channel is clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and
  // stores 127, 0.999 gives 254.745 and stores 254. NaN stores 0. The vector form sets alpha to
  // 255; the three-number form leaves it as it was.
  const Row rows[] = {
      {Vec3(1, 0.5, 0), true, vcg::Color4b(255, 127, 0, 255)},
      {Vec3(1.5, -0.5, 2), false, vcg::Color4b(255, 0, 255, 7)},
      {Vec3(0.25, std::nan(""), 0.999), true, vcg::Color4b(63, 0, 254, 255)},
  };
  for (const Row& r : rows) {
    // Alpha starts at a value neither form would write, so the rows show which form touches it.
    c[3] = 7;
    if (r.vector)
      v->setColour(r.in);
    else
      v->setColour(r.in.getX(), r.in.getY(), r.in.getZ());
    EXPECT_EQ(r.stored, c) << r.in.getX() << " " << r.in.getY() << " " << r.in.getZ();
  }
  v->setColour(Vec3(1, 0.5, 0));
  // Reading divides the stored byte by 255, so a colour does not come back exactly: 0.5 returns as
  // 127/255, about 0.498.
  EXPECT_EQ(Vec3(1, 127 / 255.0, 0), v->getColour());

  // Set beforehand to show that setUV replaces only the coordinates and leaves the rest of the
  // texture record alone.
  impl(m).vert[0].T().N() = 3;
  v->setUV(0.25, 0.75);
  EXPECT_EQ(vcg::Point2d(0.25, 0.75), impl(m).vert[0].T().P());
  EXPECT_EQ(3, impl(m).vert[0].T().N());
  v->setPos(1, 2, 3);
  EXPECT_EQ(Vec3(1, 2, 3), v->getPos());
  v->setPos(Vec3(4, 5, 6));
  EXPECT_EQ(vcg::Point3d(4, 5, 6), impl(m).vert[0].P());
}

/* A coordinate that is NaN or infinite is refused by both forms, whichever
   coordinate it is; the vertex keeps its position. Finite extremes pass. */
TEST(MeshHandles, NonFinitePositionsAreRefused) {
  MeshP m = Mesh::Primitives::Cube();
  VP v = m->selectRandomVertex();
  const Vec3 kept(0.25, -0.5, 2);
  struct Value {
    double x;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // NaN is tried with both signs because a stream may print the negative one as "-nan"; the
  // message must say "nan" for either.
  const Value values[] = {{std::nan(""), "nan"}, {-std::nan(""), "nan"}, {inf, "inf"}, {-inf, "-inf"}};
  for (const Value& value : values)
    for (int axis = 0; axis < 3; ++axis)
      for (bool vector : {true, false}) {
        // Restored every round so that the check after the refusal would notice any coordinate
        // written before the bad one was found.
        v->setPos(kept);
        Vec3 p = kept;
        p[axis] = value.x;
        const char* shown[] = {"0.25", "-0.5", "2"};
        shown[axis] = value.text;
        const std::string expected = std::string("vertex: (") + shown[0] + ", " + shown[1] + ", " + shown[2] +
                                     ") is not a finite position";
        EXPECT_EQ(expected, jxtest::runtimeRefusal([&] {
          if (vector)
            v->setPos(p);
          else
            v->setPos(p[0], p[1], p[2]);
        })) << axis << (vector ? " vector" : " numbers");
        EXPECT_EQ(kept, v->getPos());
      }
  // The largest finite magnitude and the smallest positive double: the test is for finiteness, not
  // for a sensible range.
  v->setPos(Vec3(1e308, -std::numeric_limits<double>::max(), 5e-324));
  EXPECT_EQ(Vec3(1e308, -std::numeric_limits<double>::max(), 5e-324), v->getPos());
}

/* A texture coordinate that is NaN or infinite, either one, is refused as
   a position is; the vertex keeps its own. Finite extremes pass. */
TEST(MeshHandles, NonFiniteTextureCoordinatesAreRefused) {
  MeshP m = Mesh::Primitives::Cube();
  VP v = m->selectRandomVertex();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double u, v;
    const char* text;
  } rows[] = {
      {std::nan(""), 0, "vertex: (nan, 0) is not a finite texture coordinate"},
      {inf, 1, "vertex: (inf, 1) is not a finite texture coordinate"},
      {0.25, -inf, "vertex: (0.25, -inf) is not a finite texture coordinate"},
      {-std::nan(""), inf, "vertex: (nan, inf) is not a finite texture coordinate"},
  };
  v->setUV(0.5, 0.75);
  for (const auto& r : rows) {
    EXPECT_EQ(r.text, jxtest::runtimeRefusal([&] { v->setUV(r.u, r.v); })) << r.text;
    EXPECT_EQ(vcg::Point2d(0.5, 0.75), v->_element()->cT().P()) << r.text;
  }
  v->setUV(1e308, -std::numeric_limits<double>::max());
  EXPECT_EQ(vcg::Point2d(1e308, -std::numeric_limits<double>::max()), v->_element()->cT().P());
}

// A vertex normal comes from the normals stored on its faces, not from their corners: (0,0,1) and
// (0,1,0) add up to (0,1,1), which at unit length is (0, 0.7071, 0.7071). A face normal is worked
// out from the corners. Where there is nothing to go by, both give zero rather than NaN.
TEST(MeshHandles, NormalsFromStoredFaceNormalsAndCorners) {
  // Vertex 0 is used by two faces whose stored normals are set by hand.
  MeshP m = jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(5, 5, 5)},
                          {0, 1, 2, 0, 2, 3});
  impl(m).face[0].N() = vcg::Point3d(0, 0, 1);
  impl(m).face[1].N() = vcg::Point3d(0, 1, 0);
  jx::VertexSet all = m->selectAllVertices();
  VP v0 = all->front(), lone = all->back();
  v0->calculateNormal();
  EXPECT_NEAR(0, v0->getN().getX(), 1e-15);
  EXPECT_NEAR(std::sqrt(0.5), v0->getN().getY(), 1e-15);
  EXPECT_NEAR(std::sqrt(0.5), v0->getN().getZ(), 1e-15);
  lone->calculateNormal();
  EXPECT_EQ(Vec3(0, 0, 0), lone->getN());

  FP f = v0->getAdjacentFace();
  f->calculateNormal();
  EXPECT_NEAR(1, jxtest::length(f->getN()), 1e-15);
  impl(m).vert[3].P() = vcg::Point3d(0, 2, 0);  // corners of face 1 on a line
  FP flat = m->_newSP(&impl(m).face[1]);
  flat->calculateNormal();
  EXPECT_EQ(Vec3(0, 0, 0), flat->getN());
  EXPECT_TRUE(*flat->getV(2) == **std::next(all->begin(), 3));
}

// Handles may outlive their mesh. Anything that needs the element then throws, while isValid,
// printing and comparing stay usable.
TEST(MeshHandles, ReadsWithoutAnElementAreRefused) {
  VP v;
  FP f;
  {
    MeshP m = Mesh::Primitives::Cube();
    v = m->selectRandomVertex();
    f = m->selectRandomFace();
  }
  EXPECT_FALSE(v->isValid());
  EXPECT_FALSE(f->isValid());
  const std::function<void()> reads[] = {
      [&] { v->getPos(); },          [&] { v->setPos(Vec3(1, 2, 3)); }, [&] { v->setPos(1, 2, 3); },
      [&] { v->getN(); },            [&] { v->calculateNormal(); },     [&] { v->getColour(); },
      [&] { v->setColour(Vec3()); }, [&] { v->setColour(1, 1, 1); },    [&] { v->setUV(0, 0); },
      [&] { v->getAdjacentFace(); }, [&] { v->getNumBones(); },         [&] { f->getV(0); },
      [&] { f->getN(); },            [&] { f->calculateNormal(); },     [&] { Pos(f, v); },
  };
  for (const auto& read : reads) EXPECT_EQ("Accessing a handle whose mesh no longer exists", refusal(read));
  // What never reads still works.
  EXPECT_EQ("VertexProxy (Vertex@0)", text(*v));
  EXPECT_EQ("FaceProxy (Face@0)", text(*f));
  EXPECT_TRUE(*v == *v);

  MeshP m = Mesh::Primitives::Cube();
  FP g = m->selectRandomFace();
  for (int i : {-1, 3, 100}) EXPECT_EQ("Face corner index must be 0, 1 or 2", refusal([&] { g->getV(i); }));

  // A face split away in a mesh that lives on is refused for what it is.
  jx::splitEdge(m.get(), Pos(g, g->getV(0)));
  // The split marks g's face deleted while its mesh still exists, hence a different message from
  // the one for a mesh that has gone.
  EXPECT_FALSE(g->isValid());
  EXPECT_EQ("Accessing invalid proxy!", refusal([&] { g->getN(); }));
}

// Edge k joins corners k and k + 1, modulo 3. A cursor made without an edge takes the one that
// ends at its vertex: corner 0 gets edge 2, which runs from corner 2 to corner 0, so flipV then
// lands on corner 2.
TEST(MeshCursor, EdgeEndsAtTheVertexAndFlipsUndoThemselves) {
  MeshP m = Mesh::Primitives::Octahedron();
  FP f = m->_newSP(&impl(m).face[0]);
  for (int corner = 0; corner < 3; ++corner) {
    Pos p(f, f->getV(corner));
    EXPECT_EQ((corner + 2) % 3, p.getE());
    p.flipV();
    EXPECT_TRUE(*p.getV() == *f->getV((corner + 2) % 3));
    Pos q(p);
    q.flipV();
    q.flipV();
    EXPECT_TRUE(q == p);
    q.flipE();
    EXPECT_FALSE(q == p);
    q.flipE();
    EXPECT_TRUE(q == p);
    // Crossing to the neighbouring face keeps the vertex, and the octahedron is closed, so there
    // is always a face on the other side.
    q.flipF();
    EXPECT_FALSE(*q.getF() == *f);
    EXPECT_TRUE(*q.getV() == *p.getV());
    q.flipF();
    EXPECT_TRUE(q == p);
  }
  // Equality compares where the cursors stand, whereas the printed form carries the cursor
  // object's own address, so equal cursors print differently.
  Pos a(f, 0, f->getV(0)), b(f, 0, f->getV(0));
  EXPECT_TRUE(a == b);
  EXPECT_NE(text(a), text(b)) << "each cursor prints its own address";
  EXPECT_EQ(0, text(a).find("Pos@"));

  // A border edge: crossing it changes nothing.
  MeshP g = jxtest::grid(1);
  FP corner = g->_newSP(&impl(g).face[0]);
  Pos border(corner, 0, corner->getV(0));
  const Pos before(border);
  border.flipF();
  EXPECT_TRUE(border == before);
}

TEST(MeshCursor, RefusesWhatDoesNotFit) {
  MeshP m = Mesh::Primitives::Octahedron(), other = Mesh::Primitives::Octahedron();
  FP f = m->_newSP(&impl(m).face[0]);
  VP v0 = f->getV(0), v2 = f->getV(2);
  // Any vertex of the same mesh that is not a corner of f will do; the octahedron has 6, so three
  // qualify and the last one found is kept.
  VP elsewhere;
  jx::VertexSet all = m->selectAllVertices();
  for (const VP& v : *all)
    if (!(*v == *v0) && !(*v == *f->getV(1)) && !(*v == *v2)) elsewhere = v;
  const std::function<void()> misfits[] = {
      [&] { Pos(FP(), v0); },
      [&] { Pos(f, VP()); },
      [&] { Pos(f, 0, VP()); },
      [&] { Pos(f, other->selectRandomVertex()); },
      [&] { Pos(f, 3, v0); },
      [&] { Pos(f, -1, v0); },
      [&] { Pos(f, 1, v0); },  // v0 is the corner opposite edge 1
      [&] { Pos(f, elsewhere); },
      [&] { Pos(f, 0, elsewhere); },
  };
  for (const auto& make : misfits) EXPECT_EQ("pos: vertex does not fit the face", refusal(make));
  // Corner 0 lies on edges 0 and 2, so both of these are accepted where edge 1 was refused above.
  EXPECT_EQ("", refusal([&] { Pos(f, 0, v0); Pos(f, 2, v0); }));

  // Three faces on one edge: the neighbour does not link back.
  MeshP fin = jxtest::threeOnOneEdge();
  FP g = fin->_newSP(&impl(fin).face[0]);
  Pos p(g, 0, g->getV(0));
  EXPECT_EQ("pos: cannot cross a non-manifold edge", refusal([&] { p.flipF(); }));
  // The refused crossing leaves the cursor on the face where it was.
  EXPECT_TRUE(*p.getF() == *g);
}

// A cursor goes stale with any topology change to its mesh, wherever that happens: the changes
// work at the last vertex while p stands at a random one. The handles survive, so a new cursor can
// be made from them.
TEST(MeshCursor, StaleOnceTheTopologyChangesOrTheMeshGoes) {
  const std::function<void(Mesh&, const VP&)> changes[] = {
      [](Mesh& m, const VP& v) { jx::extrude(&m, *v, 1, Vec3(0, 1, 0), 0.1); },
      [](Mesh& m, const VP& v) { jx::splitEdge(&m, Pos(v->getAdjacentFace(), v)); },
      [](Mesh& m, const VP&) { m.subdivide(1); },
      [](Mesh& m, const VP&) { m.smoothSubdivide(1); },
  };
  for (const auto& change : changes) {
    MeshP m = Mesh::Primitives::Icosahedron();
    VP v = m->selectRandomVertex();
    Pos p(v->getAdjacentFace(), v);
    const Pos copy(p);
    change(*m, m->selectAllVertices()->back());
    // Passing a stale cursor to splitEdge is refused like moving it, and copying one does not
    // refresh it, as the last entry shows.
    const std::function<void()> uses[] = {
        [&] { p.flipV(); }, [&] { p.flipE(); },    [&] { p.flipF(); },
        [&] { p.getV(); },  [&] { p.getF(); },     [&] { jx::splitEdge(m.get(), p); },
        [&] { Pos(p).flipV(); },
    };
    for (const auto& use : uses) EXPECT_EQ("Stale pos: make it again from handles", refusal(use));
    // Comparing and getE do not check for staleness, so they still answer from what the cursor
    // stored.
    EXPECT_TRUE(p == copy);
    EXPECT_EQ(copy.getE(), p.getE());
    EXPECT_EQ("", refusal([&] { Pos(v->getAdjacentFace(), v).flipF(); })) << "made again, it works";
  }
  // n <= 0 changes nothing, so cursors stay good.
  MeshP m = Mesh::Primitives::Cube();
  VP v = m->selectRandomVertex();
  Pos p(v->getAdjacentFace(), v);
  m->subdivide(0);
  m->smoothSubdivide(-1);
  EXPECT_EQ("", refusal([&] { p.flipF(); }));
  // Dropping the mesh gives the cursor's own stale message, not the one handles give for a mesh
  // that has gone.
  m.reset();
  EXPECT_EQ("Stale pos: make it again from handles", refusal([&] { p.flipV(); }));
}
