/* Rings of edge distance, their loop order and the loop test. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "jx/mesh/face.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/meshoperators_vcg.h"
#include "jx/mesh/vertex.h"

using jx::FaceImpl;
using jx::Mesh;
using jx::MeshImpl;
using jx::Vec3;
using jx::VertexImpl;
using jx::VertexProxy;
using jxtest::impl;
using jxtest::MeshP;
using jxtest::refusal;

namespace {

// Checks the ring queries getVerticesAtDistance, getVerticesWithinDistance and nloop, together
// with isEdgeLoop, on small meshes whose rings can be counted by hand. The queries hand back
// handles, so the helpers first turn a result into element addresses or slot numbers, and a test
// that cares only for membership sorts them. Visited flags live in the mesh itself, so the tests
// also look for traces that a query left there, whether it answered or refused.
typedef boost::shared_ptr<VertexProxy> VP;

std::vector<const VertexImpl*> elements(const jx::VertexSet& s) {
  std::vector<const VertexImpl*> r;
  for (const VP& h : *s) r.push_back(h->_element());
  return r;
}

// Slots are counted in m's own vertex storage, so s has to come from a query on m. The order of
// the set is kept.
std::vector<int> indices(const MeshP& m, const jx::VertexSet& s) {
  std::vector<int> r;
  for (const VP& h : *s) r.push_back(static_cast<int>(jx::_slotIndex(impl(m).vert, h->_element())));
  return r;
}

/* a and b follow each other in the winding of a face that holds c too. */
bool stepOfAFace(const MeshImpl& m, const VertexImpl* c, const VertexImpl* a, const VertexImpl* b) {
  // Deleted faces keep their slot and are passed over. All three rotations are tried but not the
  // reverse order: for face (0, 1, 2) and c = 0, the step from 1 to 2 matches at i = 1, while the
  // step from 2 to 1 matches nowhere.
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i)
        if (f.cV(i) == a && f.cV((i + 1) % 3) == b && f.cV((i + 2) % 3) == c) return true;
  return false;
}

// Looks at every slot, deleted ones included: a visited flag left set anywhere would be seen by
// the next code that uses the flags.
bool noMarks(const MeshImpl& m) {
  for (const VertexImpl& v : m.vert)
    if (v.IsV()) return false;
  for (const FaceImpl& f : m.face)
    if (f.IsV()) return false;
  return true;
}

}  // namespace

TEST(MeshRings, NothingBeyondTheVertexForNonPositiveDistances) {
  MeshP m = Mesh::Primitives::Icosahedron();
  VP v = m->selectRandomVertex();
  // Zero and a negative distance are answered alike, with the start vertex alone rather than an
  // empty set or a refusal.
  for (int n : {0, -3}) {
    EXPECT_EQ(std::vector<const VertexImpl*>{v->_element()}, elements(jx::getVerticesAtDistance(m.get(), *v, n)));
    EXPECT_EQ(std::vector<const VertexImpl*>{v->_element()}, elements(jx::getVerticesWithinDistance(m.get(), *v, n)));
    EXPECT_EQ(std::vector<const VertexImpl*>{v->_element()}, elements(jx::nloop(m.get(), *v, n)));
  }
}

TEST(MeshRings, AroundAnInnerVertexOfAClosedMesh) {
  // Valence 5 everywhere, and valence 150 (beyond the library walker's
  // limit of 100 faces) at the apexes of the double pyramid.
  struct Row {
    MeshP mesh;
    int vertex, valence;
  };
  const Row rows[] = {{Mesh::Primitives::Icosahedron(), 4, 5}, {jxtest::bipyramid(150), 0, 150}};
  for (const Row& r : rows) {
    const MeshP& m = r.mesh;
    VP v = m->_newSP(&impl(m).vert[r.vertex]);
    // Taken after v's own handle is made, so that only the handles of the three queries count as
    // growth: the ring and the loop add one per neighbour, the inner set one more for v. For
    // valence 5 that is 5 + 6 + 5 = 16.
    const size_t listed = m->_vpl().size();
    jx::VertexSet ring = jx::getVerticesAtDistance(m.get(), *v, 1);
    jx::VertexSet within = jx::getVerticesWithinDistance(m.get(), *v, 1);
    jx::VertexSet loop = jx::nloop(m.get(), *v, 1);
    EXPECT_EQ(listed + 2 * r.valence + 1 + r.valence, m->_vpl().size());
    ASSERT_EQ(static_cast<size_t>(r.valence), ring->size());
    std::vector<const VertexImpl*> w = elements(within);
    EXPECT_EQ(v->_element(), w.front());
    // With the start vertex taken off the front, the rest must equal the ring in order too, not
    // only in membership.
    w.erase(w.begin());
    EXPECT_EQ(elements(ring), w);
    // The loop starts where the ring does and steps along v's faces.
    std::vector<VertexImpl*> l;
    for (const VP& h : *loop) l.push_back(h->_element());
    ASSERT_EQ(ring->size(), l.size());
    EXPECT_EQ(ring->front()->_element(), l.front());
    // The loop may order the ring differently, so membership is compared on sorted copies. Equal
    // sorted lists also show that no vertex is left out or listed twice.
    std::vector<const VertexImpl*> sorted(l.begin(), l.end()), ringSorted = elements(ring);
    std::sort(sorted.begin(), sorted.end());
    std::sort(ringSorted.begin(), ringSorted.end());
    EXPECT_EQ(ringSorted, sorted);
    // The modulo closes the loop: for valence 5, k = 4 pairs the last vertex with the first.
    for (size_t k = 0; k < l.size(); ++k)
      EXPECT_TRUE(stepOfAFace(impl(m), v->_element(), l[k], l[(k + 1) % l.size()])) << k;
    EXPECT_TRUE(jx::Extrude::isEdgeLoop(l));
    // isEdgeLoop accepts either direction, unlike stepOfAFace, which follows the winding.
    std::reverse(l.begin(), l.end());
    EXPECT_TRUE(jx::Extrude::isEdgeLoop(l));
    // Asked again: equal handles.
    jx::VertexSet again = jx::getVerticesAtDistance(m.get(), *v, 1);
    EXPECT_EQ(elements(ring), elements(again));
    EXPECT_TRUE(noMarks(impl(m)));
  }
}

TEST(MeshRings, BeyondTheMeshAndWithoutFaces) {
  MeshP m = Mesh::Primitives::Octahedron();
  VP v = m->selectRandomVertex();
  EXPECT_TRUE(jx::getVerticesAtDistance(m.get(), *v, 5)->empty());
  EXPECT_TRUE(jx::nloop(m.get(), *v, 5)->empty());
  std::vector<const VertexImpl*> all = elements(jx::getVerticesWithinDistance(m.get(), *v, 5));
  EXPECT_EQ(v->_element(), all.front());
  // An octahedron has 1 + 4 + 1 vertices at distances 0, 1 and 2. The set and the list both having
  // 6 entries rules out duplicates.
  EXPECT_EQ(6u, std::set<const VertexImpl*>(all.begin(), all.end()).size());
  EXPECT_EQ(6u, all.size());
  // The opposite vertex alone is ring 2: no loop of it.
  EXPECT_EQ(1u, jx::nloop(m.get(), *v, 2)->size());
  // The walk ends with the rings, however far it is asked to go.
  const int far = std::numeric_limits<int>::max();
  EXPECT_TRUE(jx::getVerticesAtDistance(m.get(), *v, far)->empty());
  EXPECT_TRUE(jx::nloop(m.get(), *v, far)->empty());
  EXPECT_EQ(all, elements(jx::getVerticesWithinDistance(m.get(), *v, far)));

  // Vertex 3 belongs to no face, so it has no rings at all, yet it still lies within any distance
  // of itself.
  MeshP lone = jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(3, 3, 3)}, {0, 1, 2});
  VP isolated = lone->_newSP(&impl(lone).vert[3]);
  EXPECT_TRUE(jx::getVerticesAtDistance(lone.get(), *isolated, 1)->empty());
  EXPECT_TRUE(jx::nloop(lone.get(), *isolated, 2)->empty());
  EXPECT_EQ(std::vector<int>{3}, indices(lone, jx::getVerticesWithinDistance(lone.get(), *isolated, 3)));
}

TEST(MeshRings, OpenArcsAtABorder) {
  // 3 x 3 cells; vertex 1 sits on the lower border, vertex 0 in a corner.
  MeshP m = jxtest::grid(3);
  VP edge = m->_newSP(&impl(m).vert[1]);
  std::vector<int> ring = indices(m, jx::getVerticesAtDistance(m.get(), *edge, 1));
  std::sort(ring.begin(), ring.end());
  // Vertices are numbered four to a row, and each cell's diagonal joins i to i + 5. So vertex 1
  // touches 0 and 2 in its row, 5 in the next and 6 across the diagonal, but not 4.
  EXPECT_EQ((std::vector<int>{0, 2, 5, 6}), ring);
  std::vector<int> two = indices(m, jx::getVerticesAtDistance(m.get(), *edge, 2));
  std::sort(two.begin(), two.end());
  EXPECT_EQ((std::vector<int>{3, 4, 7, 9, 10, 11}), two);
  // The start vertex, 4 in the first ring and 6 in the second make 11.
  EXPECT_EQ(11u, jx::getVerticesWithinDistance(m.get(), *edge, 2)->size());

  // The chain around a border vertex is ordered only from its first vertex
  // in winding order; either way, nothing is left behind.
  for (int corner : {0, 1, 3, 12, 15}) {
    VP v = m->_newSP(&impl(m).vert[corner]);
    // Kept unsorted, so that the comparison after nloop, which may have refused halfway, also
    // notices a changed order.
    const std::vector<int> before = indices(m, jx::getVerticesAtDistance(m.get(), *v, 1));
    std::string why = refusal([&] { jx::nloop(m.get(), *v, 1); });
    EXPECT_TRUE(why.empty() || why == "Didn't find the next vertex in the edge loop") << why;
    EXPECT_TRUE(noMarks(impl(m)));
    EXPECT_EQ(before, indices(m, jx::getVerticesAtDistance(m.get(), *v, 1)));
  }
}

TEST(MeshRings, RefusalsLeaveNoMarks) {
  MeshP m = Mesh::Primitives::Cube(), other = Mesh::Primitives::Cube();
  VP foreign = other->selectRandomVertex(), gone;
  {
    // The mesh dies at the end of this block while the handle in gone lives on.
    MeshP brief = Mesh::Primitives::Cube();
    gone = brief->selectRandomVertex();
  }
  MeshP fin = jxtest::threeOnOneEdge();
  VP onFin = fin->_newSP(&impl(fin).vert[0]);
  const std::string before = jxtest::snapshot(impl(fin));
  typedef jx::VertexSet (*Query)(Mesh*, VertexProxy, int);
  // Each query has to make the same three refusals with the same words, whichever of them is
  // called.
  for (Query q : {Query(&jx::getVerticesAtDistance), Query(&jx::getVerticesWithinDistance), Query(&jx::nloop)}) {
    EXPECT_EQ("Handle belongs to another mesh", refusal([&] { q(m.get(), *foreign, 1); }));
    EXPECT_EQ("Accessing a handle whose mesh no longer exists", refusal([&] { q(m.get(), *gone, 1); }));
    EXPECT_EQ("Mesh: the faces around a vertex are not one fan", refusal([&] { q(fin.get(), *onFin, 1); }));
    // The third refusal comes from the shape of the mesh itself, so this is the mesh where a walk
    // given up partway could leave something behind.
    EXPECT_EQ(before, jxtest::snapshot(impl(fin)));
  }
}

TEST(MeshRings, LoopTest) {
  MeshP m = jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(5, 5, 5)}, {0, 1, 2, 1, 3, 2});
  MeshImpl& s = impl(m);
  // The two triangles a b c and b d c share the edge between b and c. So a b d c runs round the
  // border and passes, while a d b fails because no edge joins a and d. Two vertices are too few
  // even though an edge joins them, and lone has no edges at all.
  VertexImpl *a = &s.vert[0], *b = &s.vert[1], *c = &s.vert[2], *d = &s.vert[3], *lone = &s.vert[4];
  struct Row {
    std::vector<VertexImpl*> loop;
    bool expected;
  };
  const Row rows[] = {
      {{}, false},           {{a, b}, false},       {{a, b, c}, true},     {{c, b, a}, true},
      {{a, b, d, c}, true},  {{a, d, b}, false},    {{a, b, lone}, false}, {{lone, lone, lone}, false},
  };
  for (Row r : rows) EXPECT_EQ(r.expected, jx::Extrude::isEdgeLoop(r.loop)) << r.loop.size();
}
