/* Extrusion: what it adds and moves, how handles follow, and that every
   refusal leaves the mesh exactly as it was. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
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

typedef boost::shared_ptr<VertexProxy> VP;

/* Closed and of genus 0: V - E + F = 2 with E = 3F / 2. */
bool sphereLike(const MeshImpl& m) { return jxtest::isClosed(m) && m.fn == 2 * m.vn - 4; }

/* Edges of live faces with no face across. */
int borderEdges(const MeshImpl& m) {
  int n = 0;
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i) n += f.cFFp(i) == &f;
  return n;
}

}  // namespace

TEST(MeshExtrude, WidthOneAddsAWallOfTwoFacesPerNeighbour) {
  struct Row {
    MeshP mesh;
    int vertex, valence;
  };
  const Row rows[] = {{Mesh::Primitives::Icosahedron(), 0, 5}, {Mesh::Primitives::Octahedron(), 2, 4},
                      {jxtest::bipyramid(150), 1, 150}};
  for (const Row& r : rows) {
    const MeshP& m = r.mesh;
    MeshImpl& s = impl(m);
    const int vn = s.vn, fn = s.fn, k = r.valence;
    VP v = m->_newSP(&s.vert[r.vertex]);
    jx::VertexSet ring = jx::getVerticesAtDistance(m.get(), *v, 1);
    std::vector<Vec3> around;
    for (const VP& h : *ring) around.push_back(h->getPos());
    const Vec3 from = v->getPos();
    // Both vectors full, so the additions must move them.
    s.vert.shrink_to_fit();
    s.face.shrink_to_fit();
    jx::extrude(m.get(), *v, 1, Vec3(0, 0, 2), 0.25);
    EXPECT_EQ(vn + k, s.vn);
    EXPECT_EQ(fn + 2 * k, s.fn);
    EXPECT_EQ("", jxtest::validate(s));
    EXPECT_TRUE(sphereLike(s));
    EXPECT_EQ(from + Vec3(0, 0, 0.5), v->getPos());
    // The old neighbours stay at the foot of the wall; the rim above them is
    // new and carries only its position.
    auto a = around.begin();
    for (const VP& h : *ring) EXPECT_EQ(*a++, h->getPos());
    for (int i = vn; i < s.vn; ++i) {
      EXPECT_EQ(vcg::Color4b(255, 255, 255, 255), s.vert[i].cC());
      bool aboveOne = false;
      for (const Vec3& p : around) aboveOne = aboveOne || Vec3(s.vert[i].cP()) == p + Vec3(0, 0, 0.5);
      EXPECT_TRUE(aboveOne) << i;
    }
    EXPECT_TRUE(*v == *m->_newSP(&s.vert[r.vertex]));
  }
}

TEST(MeshExtrude, WiderPatchesAndZeroMagnitude) {
  MeshP m = Mesh::Primitives::Sphere();
  MeshImpl& s = impl(m);
  VP v = m->selectAllVertices()->front();
  const size_t ring2 = jx::nloop(m.get(), *v, 2)->size();
  const int vn = s.vn, fn = s.fn;
  jx::extrude(m.get(), *v, 2, Vec3(1, 0, 0), 0.1);
  EXPECT_EQ(vn + static_cast<int>(ring2), s.vn);
  EXPECT_EQ(fn + 2 * static_cast<int>(ring2), s.fn);
  EXPECT_EQ("", jxtest::validate(s));
  EXPECT_TRUE(sphereLike(s));

  // Magnitude 0: the topology changes, nothing moves.
  MeshP still = Mesh::Primitives::Icosahedron();
  std::vector<vcg::Point3d> before;
  for (const VertexImpl& u : impl(still).vert) before.push_back(u.cP());
  jx::extrude(still.get(), *still->selectRandomVertex(), 1, Vec3(0, 1, 0), 0);
  EXPECT_EQ(17, impl(still).vn);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], impl(still).vert[i].cP());
  EXPECT_EQ("", jxtest::validate(impl(still)));
}

TEST(MeshExtrude, ProjectingFlattensAndScalesAboutThePlanePoint) {
  for (double scale : {0.0, -1.0, 0.5}) {
    MeshP m = Mesh::Primitives::Sphere();
    MeshImpl& s = impl(m);
    VP v = m->selectAllVertices()->back();
    const Vec3 p0 = v->getPos(), d(0, 2, 0);
    const int first = s.vn;
    jx::VertexSet patch = jx::getVerticesWithinDistance(m.get(), *v, 1);  // v and ring 1
    std::vector<Vec3> flat;
    const Vec3 t = p0 + d * 0.5;
    for (const VP& h : *patch) {
      Vec3 q = h->getPos();
      q.setY(t.getY());
      flat.push_back(t + (q - t) * (1 + scale));
    }
    jx::extrude(m.get(), *v, 2, d, 0.5, scale);
    EXPECT_EQ("", jxtest::validate(s));
    EXPECT_EQ(t, v->getPos()) << "v lands on the plane point";
    // v's ring lies inside the patch and moved; the rim, like every moved
    // vertex, lies in the plane.
    auto f = flat.begin();
    for (const VP& h : *patch) {
      const Vec3 got = h->getPos(), want = *f++;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(want[c], got[c], 1e-12) << scale;
    }
    for (int i = first; i < s.vn; ++i) EXPECT_NEAR(t.getY(), s.vert[i].cP()[1], 1e-12);
    if (scale == -1) {
      for (int i = first; i < s.vn; ++i) EXPECT_NEAR(0, jxtest::length(s.vert[i].cP() - t), 1e-12);
    }
  }
}

TEST(MeshExtrude, AlongTheStoredNormal) {
  // A zero normal moves nothing; after sync the vertex moves outwards.
  MeshP m = Mesh::Primitives::Octahedron();
  VP v = m->_newSP(&impl(m).vert[0]);
  const Vec3 p = v->getPos();
  impl(m).vert[0].N() = vcg::Point3d(0, 0, 0);
  jx::extrude(m.get(), *v, 0.5);
  EXPECT_EQ(p, v->getPos());
  EXPECT_EQ(10, impl(m).vn);

  MeshP n = Mesh::Primitives::Octahedron();
  VP w = n->_newSP(&impl(n).vert[0]);
  impl(n).vert[0].N() = vcg::Point3d(0, 0, 0);
  n->sync();
  jx::extrude(n.get(), *w, 0.5);
  EXPECT_NEAR(1.5, jxtest::length(w->getPos()), 1e-12);
  EXPECT_EQ("", jxtest::validate(impl(n)));
}

TEST(MeshExtrude, RefusalsLeaveTheMeshAsItWas) {
  MeshP other = Mesh::Primitives::Icosahedron();
  VP gone;
  {
    MeshP brief = Mesh::Primitives::Icosahedron();
    gone = brief->selectRandomVertex();
  }
  struct Row {
    MeshP mesh;
    std::function<void(Mesh*, const VertexProxy&)> call;
    int vertex;
    std::vector<std::string> texts;  // any one of them
  };
  const auto plain = [](int width) {
    return [width](Mesh* m, const VertexProxy& v) { jx::extrude(m, v, width, Vec3(0, 1, 0), 1); };
  };
  const auto along = [](Vec3 d, double magnitude) {
    return [=](Mesh* m, const VertexProxy& v) { jx::extrude(m, v, 1, d, magnitude); };
  };
  const auto flattened = [](Vec3 d, double magnitude, double scale) {
    return [=](Mesh* m, const VertexProxy& v) { jx::extrude(m, v, 1, d, magnitude, scale); };
  };
  const double nan = std::nan(""), inf = HUGE_VAL;
  const Row rows[] = {
      {Mesh::Primitives::Icosahedron(), plain(0), 0, {"Extrude: width must be at least 1"}},
      {Mesh::Primitives::Icosahedron(), plain(-4), 0, {"Extrude: width must be at least 1"}},
      {Mesh::Primitives::Icosahedron(),
       [](Mesh* m, const VertexProxy& v) { jx::extrude(m, v, 1, Vec3(0, 0, 0), 1, 0.5); }, 0,
       {"Extrude: direction must not be zero"}},
      // The opposite vertex alone is the last ring; then nothing is left.
      {Mesh::Primitives::Octahedron(), plain(2), 0, {"Edge loop is either not connected or not closed."}},
      {Mesh::Primitives::Octahedron(), plain(3), 0, {"Edge loop is either not connected or not closed."}},
      {jxtest::build({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(3, 3, 3)}, {0, 1, 2}), plain(1), 3,
       {"Edge loop is either not connected or not closed."}},
      {jxtest::grid(3), plain(1), 1,
       {"Didn't find the next vertex in the edge loop", "Edge loop is either not connected or not closed."}},
      {jxtest::grid(3), plain(1), 0,
       {"Didn't find the next vertex in the edge loop", "Edge loop is either not connected or not closed."}},
      {jxtest::threeOnOneEdge(), plain(1), 0, {"Mesh: the faces around a vertex are not one fan"}},
      // A hole at the patch's edge: the walk round a loop vertex meets the
      // hole's border before it is round.
      {jxtest::grid(6, {17}), plain(2), 24, {jx::Extrude::kRotation}},
      {Mesh::Primitives::Icosahedron(), along(Vec3(nan, 0, 0), 1), 0, {"Extrude: direction must be finite"}},
      {Mesh::Primitives::Icosahedron(), flattened(Vec3(0, inf, 0), 1, 0), 0, {"Extrude: direction must be finite"}},
      {Mesh::Primitives::Icosahedron(), along(Vec3(0, 1, 0), nan), 0, {"Extrude: magnitude must be finite"}},
      {Mesh::Primitives::Icosahedron(), along(Vec3(0, 1, 0), -inf), 0, {"Extrude: magnitude must be finite"}},
      {Mesh::Primitives::Icosahedron(), flattened(Vec3(0, 1, 0), 1, nan), 0, {"Extrude: scale must be finite"}},
      {Mesh::Primitives::Icosahedron(), flattened(Vec3(0, 1, 0), 1, inf), 0, {"Extrude: scale must be finite"}},
      // Vertex 0, the first moved, is at (0, 0.95.., 0.58..).
      {Mesh::Primitives::Icosahedron(), along(Vec3(0, 1e300, 0), 1e300), 0,
       {"Extrude: (0, inf, 0.58823529411765) is not a finite position"}},
      {Mesh::Primitives::Icosahedron(), flattened(Vec3(0, 10, 0), 1e308, 0), 0,
       {"Extrude: (0, inf, 0.58823529411765) is not a finite position"}},
      {Mesh::Primitives::Icosahedron(), [&](Mesh* m, const VertexProxy&) { jx::extrude(m, *other->selectRandomVertex(), 1, Vec3(1, 0, 0), 1); },
       0, {"Handle belongs to another mesh"}},
      {Mesh::Primitives::Icosahedron(), [&](Mesh* m, const VertexProxy&) { jx::extrude(m, *gone, 0.5); }, 0,
       {"Accessing a handle whose mesh no longer exists"}},
  };
  for (const Row& r : rows) {
    VP v = r.mesh->_newSP(&impl(r.mesh).vert[r.vertex]);
    // sync leaves a visit mark on vertices without faces; every ring walk
    // starts by clearing all marks.
    for (VertexImpl& u : impl(r.mesh).vert) u.ClearV();
    const std::string before = jxtest::snapshot(impl(r.mesh));
    // Refusals that carry a value come as std::runtime_error.
    std::string why;
    try {
      why = refusal([&] { r.call(r.mesh.get(), *v); });
    } catch (const std::runtime_error& e) {
      why = e.what();
    }
    EXPECT_NE(r.texts.end(), std::find(r.texts.begin(), r.texts.end(), why)) << why;
    EXPECT_EQ(before, jxtest::snapshot(impl(r.mesh))) << why;
  }
  EXPECT_EQ("no exit", refusal([] { jx::Extrude::error("no exit"); })) << "a failure is thrown, never fatal";
}

TEST(MeshExtrude, BadlyWoundFansNeverGetHalfCut) {
  // An icosahedron with one face turned over: every vertex and width is
  // either extruded or refused without a change.
  std::set<std::string> reasons;
  for (int width = 1; width <= 2; ++width)
    for (int vertex = 0; vertex < 12; ++vertex) {
      MeshP m = Mesh::Primitives::Icosahedron();
      FaceImpl& f = impl(m).face[3];
      std::swap(f.V(1), f.V(2));
      vcg::tri::UpdateTopology<MeshImpl>::FaceFace(impl(m));
      vcg::tri::UpdateTopology<MeshImpl>::VertexFace(impl(m));
      VP v = m->_newSP(&impl(m).vert[vertex]);
      const std::string before = jxtest::snapshot(impl(m));
      const int vn = impl(m).vn;
      const std::string why = refusal([&] { jx::extrude(m.get(), *v, width, Vec3(0, 1, 0), 0.3); });
      reasons.insert(why);
      if (!why.empty()) {
        EXPECT_EQ(before, jxtest::snapshot(impl(m))) << why;
      } else {
        EXPECT_GT(impl(m).vn, vn);
      }
    }
  // Among them a loop whose edge is missing around one of its vertices:
  // found only once the patch is known, still before any change.
  EXPECT_EQ(1u, reasons.count("edge loop probably not fully connected or closed"));
  EXPECT_EQ(1u, reasons.count(""));
}

TEST(MeshExtrude, BesideHolesEitherSoundOrRefusedUnchanged) {
  // Grids of 6 x 6 cells with a few triangles taken out: every vertex at
  // widths 1 to 3 is either extruded into a sound mesh with the border it
  // had (holes inside the patch move with it), or refused as it was.
  std::mt19937 random(1);
  int extruded = 0, refused = 0, unsound = 0;
  std::string first;
  for (int trial = 0; trial < 40; ++trial) {
    std::set<int> holes;
    while (holes.size() < 1u + trial % 3) holes.insert(static_cast<int>(random() % 72));
    for (int vertex = 0; vertex < 49; ++vertex)
      for (int width = 1; width <= 3; ++width) {
        MeshP m = jxtest::grid(6, holes);
        MeshImpl& s = impl(m);
        for (VertexImpl& u : s.vert) u.ClearV();
        const std::string before = jxtest::snapshot(s);
        const int border = borderEdges(s);
        VP v = m->_newSP(&s.vert[vertex]);
        const std::string why = refusal([&] { jx::extrude(m.get(), *v, width, Vec3(0, 0, 1), 1); });
        std::string fault;
        if (why.empty()) {
          ++extruded;
          fault = jxtest::validate(s);
          if (fault.empty() && borderEdges(s) != border)
            fault = "border " + std::to_string(border) + " became " + std::to_string(borderEdges(s));
        } else {
          ++refused;
          if (before != jxtest::snapshot(s)) fault = "refused (" + why + ") but changed";
        }
        if (!fault.empty() && unsound++ == 0) {
          first = fault + " at vertex " + std::to_string(vertex) + ", width " + std::to_string(width) + ", holes";
          for (int h : holes) first += " " + std::to_string(h);
        }
      }
  }
  EXPECT_EQ(0, unsound) << "first: " << first;
  EXPECT_GT(extruded, 0);
  EXPECT_GT(refused, 0);
}
