/* Mirroring transforms in place: the faces turn round with the space, so a
   closed outward mesh stays closed and outward, and what the operators make
   of it afterwards is the mirror image of what they make of its twin. The
   same holds however the transform is written (times a negative number, a
   very thin mirror) and only where it turns space. */

#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "jx/mesh/face.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"

#include "support/orientations.h"
#include "vcg/complex/algorithms/update/flag.h"

using jx::FaceImpl;
using jx::Mat4;
using jx::Mesh;
using jx::MeshImpl;
using jx::Pos;
using jx::Vec3;
using jx::VertexImpl;
using jxtest::impl;
using jxtest::MeshP;

namespace {

typedef vcg::Point3d P;

MeshP icosahedron() { return Mesh::Primitives::Icosahedron(); }

MeshP subdividedCube() {
  MeshP m = Mesh::Primitives::Cube();
  m->subdivide(1);
  return m;
}

/* A closed cylinder with a texture coordinate and a colour of its own at
   every vertex. */
MeshP textured() {
  MeshP m = Mesh::Primitives::Cylinder(7);
  for (VertexImpl& v : impl(m).vert) {
    const P& p = v.cP();
    v.T().P() = vcg::Point2d(std::atan2(p[2], p[0]), 0.5 * (p[1] + 1));
    v.C() = vcg::Color4b(static_cast<unsigned char>(100 + 80 * p[0]), static_cast<unsigned char>(100 + 80 * p[2]),
                         p[1] > 0 ? 255 : 0, 200);
  }
  return m;
}

const struct Solid {
  const char* name;
  MeshP (*make)();
} kSolids[] = {{"icosahedron", icosahedron}, {"subdivided cube", subdividedCube}, {"textured cylinder", textured}};

struct Mirror {
  std::string name;
  Mat4 t;
  int sign;  // +1 keeps handedness, -1 mirrors, 0 flattens
  /* One axis squashed to the rounding of the others: turned off the
     coordinate axes, the stored positions hold the mesh's thickness to a
     few per cent only, the block times a normal is no normal of such flat
     faces (the next sync makes them), and points apart along that axis
     are too close to match by distance. */
  bool thin;
};

// How much the map scales volumes: |det A| / |w|^3 for a last row
// (0, 0, 0, w).
double determinant(const Mat4& t) {
  const double w = t.ElementAt(3, 3);
  return vcg::Matrix33<double>(t, 3).Determinant() / (w * w * w);
}

// The mirrors, then the table of ways to write a map.
std::vector<Mirror> mirrors() {
  const Mat4 place = Mat4().setTranslate(0.5, -1, 2) * Mat4().setRotateRad(0.7, Vec3(1, 2, -1));
  std::vector<Mirror> rows = {{"x", Mat4().setScale(-1, 1, 1), -1, false},
                              {"y", Mat4().setScale(1, -1, 1), -1, false},
                              {"z", Mat4().setScale(1, 1, -1), -1, false},
                              {"every axis", Mat4().setScale(-1), -1, false},
                              {"turned and moved", place * Mat4().setScale(-1, 1, 1), -1, false},
                              {"non-uniform", Mat4().setScale(0.5, -1.7, 2.5), -1, false},
                              {"non-uniform, turned and moved", place * Mat4().setScale(0.9, 1.3, -0.6), -1, false}};
  for (const jxtest::Orientation& o : jxtest::orientations())
    if (o.sign != 0) {
      double largest = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) largest = std::max(largest, std::fabs(o.twin.ElementAt(i, j)));
      rows.push_back({o.name, o.m, o.sign, std::fabs(determinant(o.twin)) < 1e-12 * largest * largest * largest});
    }
  return rows;
}

/* In long double: a very thin mirror leaves a shell whose volume is far
   below the rounding of a double sum over corners of unit size. */
double volume(const MeshImpl& m) {
  long double v = 0;
  for (const FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    long double p[3][3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) p[k][i] = f.cP(k)[i];
    v += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) + p[0][1] * (p[1][2] * p[2][0] - p[1][0] * p[2][2]) +
         p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
  }
  return static_cast<double>(v / 6);
}

/* Positions, texture coordinates and colours by vertex index, and the live
   faces as index triangles. */
struct Shape {
  std::vector<P> p;
  std::vector<vcg::Point2d> uv;
  std::vector<vcg::Color4b> colour;
  std::vector<std::array<int, 3> > faces;
};

Shape shapeOf(const MeshImpl& m) {
  Shape s;
  for (const VertexImpl& v : m.vert) {
    s.p.push_back(v.cP());
    s.uv.push_back(v.cT().P());
    s.colour.push_back(v.cC());
  }
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      s.faces.push_back({{int(vcg::tri::Index(m, f.cV(0))), int(vcg::tri::Index(m, f.cV(1))),
                          int(vcg::tri::Index(m, f.cV(2)))}});
  return s;
}

/* The image of s under t, worked out here: every position moved, every
   face wound the other way where t turns space. */
Shape mirrored(Shape s, const Mat4& t, int sign = -1) {
  for (P& p : s.p) p = static_cast<const Mat4::Base&>(t) * p;
  if (sign < 0)
    for (std::array<int, 3>& f : s.faces) std::swap(f[1], f[2]);
  return s;
}

/* The triangle turned to start at its lowest index, its cycle kept. */
std::array<int, 3> canonical(std::array<int, 3> f) {
  std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
  return f;
}

/* The faces of s with their vertices renamed by to, sorted: triangles in
   their canonical turn, then the last walls faces in pairs, each pair as
   the set of its corners. */
struct Faces {
  std::vector<std::array<int, 3> > triangles;
  std::vector<std::set<int> > quads;
  bool operator==(const Faces& o) const { return triangles == o.triangles && quads == o.quads; }
};

Faces facesOf(const Shape& s, const std::vector<int>& to, size_t walls) {
  Faces r;
  const size_t triangles = s.faces.size() - walls;
  for (size_t k = 0; k < s.faces.size(); ++k) {
    const std::array<int, 3>& f = s.faces[k];
    const std::array<int, 3> g = {{to[f[0]], to[f[1]], to[f[2]]}};
    if (k < triangles)
      r.triangles.push_back(canonical(g));
    else if ((k - triangles) % 2)
      r.quads.back().insert(g.begin(), g.end());
    else
      r.quads.push_back(std::set<int>(g.begin(), g.end()));
  }
  std::sort(r.triangles.begin(), r.triangles.end());
  std::sort(r.quads.begin(), r.quads.end());
  return r;
}

/* "" when a and b are one shape: each vertex of a has one of b at its
   position, with its texture coordinate and colour, and the faces are the
   same oriented triangles, in any order and any rotation. The last walls
   faces of each, taken in pairs, are quads that may be split along either
   diagonal: only their corners are compared. */
std::string sameShape(const Shape& a, const Shape& b, double tol, size_t walls = 0) {
  if (a.p.size() != b.p.size() || a.faces.size() != b.faces.size()) return "counts";
  std::vector<int> to(a.p.size(), -1), same(b.p.size());
  std::vector<bool> taken(b.p.size(), false);
  for (size_t i = 0; i < a.p.size(); ++i) {
    for (size_t j = 0; j < b.p.size() && to[i] < 0; ++j)
      if (!taken[j] && (a.p[i] - b.p[j]).Norm() <= tol) to[i] = static_cast<int>(j);
    if (to[i] < 0) return "no vertex at the place of vertex " + std::to_string(i);
    taken[to[i]] = true;
    if ((a.uv[i] - b.uv[to[i]]).Norm() > tol || a.colour[i] != b.colour[to[i]])
      return "vertex " + std::to_string(i) + " carries other data";
  }
  for (size_t j = 0; j < same.size(); ++j) same[j] = static_cast<int>(j);
  return facesOf(a, to, walls) == facesOf(b, same, walls) ? "" : "faces";
}

/* The verdict on the storage's links: the visit marks that refinement
   leaves behind are cleared first. */
std::string linksOf(MeshImpl& m) {
  for (VertexImpl& v : m.vert) v.ClearV();
  for (FaceImpl& f : m.face) f.ClearV();
  return jxtest::validate(m);
}

}  // namespace

TEST(MeshMirror, ClosedOutwardMeshStaysClosedAndOutward) {
  for (const Solid& solid : kSolids)
    for (const Mirror& mirror : mirrors()) {
      SCOPED_TRACE(std::string(solid.name) + ", " + mirror.name);
      ASSERT_EQ(mirror.sign < 0, determinant(mirror.t) < 0);
      MeshP m = solid.make();
      const Shape before = shapeOf(impl(m));
      const double v0 = volume(impl(m)), expected = std::fabs(determinant(mirror.t)) * v0;
      ASSERT_GT(v0, 0);

      m->applyTransform(mirror.t);
      MeshImpl& s = impl(m);
      EXPECT_EQ("", linksOf(s));
      EXPECT_TRUE(jxtest::isClosed(s));
      EXPECT_NEAR(expected, volume(s), (mirror.thin ? 0.1 : 1e-9) * expected);
      EXPECT_EQ("", sameShape(shapeOf(s), mirrored(before, mirror.t, mirror.sign), 1e-12));
      if (mirror.thin) continue;
      // The transformed normals point out of the turned faces.
      int inward = 0;
      for (const FaceImpl& f : s.face) inward += f.cN().dot(vcg::TriangleNormal(f)) <= 0;
      EXPECT_EQ(0, inward);
    }
}

// What a later operator makes of the mirrored mesh is the mirror image of
// what it makes of the twin. The split's cursor is made before the mirror
// and walked across and back after it: it keeps naming its edge. An
// extrusion's wall quads are split along the diagonal its loop's direction
// gives, which a mirror reverses: the same flat quads either way.
TEST(MeshMirror, OperatorsAfterwardsGiveTheTwinsResultMirrored) {
  struct Op {
    const char* name;
    void (*run)(const MeshP& m, const Mat4& t, bool mirror);
    bool walls;
  } ops[] = {
      {"subdivide",
       [](const MeshP& m, const Mat4& t, bool mirror) {
         if (mirror) m->applyTransform(t);
         m->subdivide(1);
       },
       false},
      {"smooth subdivide",
       [](const MeshP& m, const Mat4& t, bool mirror) {
         if (mirror) m->applyTransform(t);
         m->smoothSubdivide(2);
       },
       false},
      {"extrude",
       [](const MeshP& m, const Mat4& t, bool mirror) {
         Vec3 d(0.3, 0.5, 0.8);
         if (mirror) {
           m->applyTransform(t);
           d = t * d - t * Vec3(0, 0, 0);
         }
         jx::extrude(m.get(), *m->_newSP(&impl(m).vert[0]), 1, d, 0.4);
       },
       true},
      {"split an edge",
       [](const MeshP& m, const Mat4& t, bool mirror) {
         boost::shared_ptr<jx::FaceProxy> f = m->_newSP(&impl(m).face[0]);
         Pos p(f, 0, f->getV(0));
         if (mirror) {
           m->applyTransform(t);
           p.flipF();
           p.flipF();
         }
         jx::splitEdge(m.get(), p);
       },
       false},
  };
  for (const Solid& solid : kSolids)
    for (const Mirror& mirror : mirrors())
      for (const Op& op : ops) {
        if (mirror.thin) continue;
        SCOPED_TRACE(std::string(solid.name) + ", " + mirror.name + ", " + op.name);
        MeshP twin = solid.make(), m = solid.make();
        const int before = impl(m).fn;
        op.run(twin, mirror.t, false);
        op.run(m, mirror.t, true);
        const size_t walls = op.walls ? impl(m).fn - before : 0;
        EXPECT_EQ("", linksOf(impl(m)));
        const double expected = std::fabs(determinant(mirror.t)) * volume(impl(twin));
        EXPECT_NEAR(expected, volume(impl(m)), 1e-9 * expected);
        EXPECT_EQ("", sameShape(shapeOf(impl(m)), mirrored(shapeOf(impl(twin)), mirror.t, mirror.sign), 1e-9, walls));
      }
}

// A block that flattens space has a determinant of rounding noise, of
// either sign: that is no mirror, and a patch flattened onto its own plane
// keeps its side.
TEST(MeshMirror, FlatteningKeepsTheWinding) {
  // The grid on the plane the table's flattening presses onto.
  const Mat4 r = Mat4().setRotateRad(0.7, Vec3(1, 2, 3));
  for (const jxtest::Orientation& o : jxtest::orientations()) {
    if (o.sign != 0) continue;
    SCOPED_TRACE(o.name);
    ASSERT_LT(determinant(o.m), 0) << "the noise this test needs";
    MeshP m = jxtest::grid(3);
    m->applyTransform(r);
    const Shape before = shapeOf(impl(m));
    m->applyTransform(o.m);
    EXPECT_EQ(before.faces, shapeOf(impl(m)).faces);
    EXPECT_EQ("", linksOf(impl(m)));
  }
}

// A matrix times a negative number is the same map: the mesh comes out as
// under the matrix itself, its normals too.
TEST(MeshMirror, NegatedMatricesGiveTheirTwinsMesh) {
  for (const Solid& solid : kSolids)
    for (const jxtest::Orientation& o : jxtest::orientations()) {
      if (o.m == o.twin) continue;
      SCOPED_TRACE(std::string(solid.name) + ", " + o.name);
      MeshP m = solid.make(), twin = solid.make();
      m->sync();
      twin->sync();
      m->applyTransform(o.m);
      twin->applyTransform(o.twin);
      EXPECT_EQ("", sameShape(shapeOf(impl(m)), shapeOf(impl(twin)), 1e-12));
      double worst = 0;
      for (size_t i = 0; i < impl(m).vert.size(); ++i)
        worst = std::max(worst, (impl(m).vert[i].cN() - impl(twin).vert[i].cN()).Norm());
      for (size_t i = 0; i < impl(m).face.size(); ++i)
        worst = std::max(worst, (impl(m).face[i].cN() - impl(twin).face[i].cN()).Norm());
      EXPECT_LE(worst, 1e-12);
    }
}

// The per-edge flags name the same edges as the links after the turn.
TEST(MeshMirror, EdgeFlagsFollowTheirEdges) {
  MeshP m = jxtest::grid(2);
  vcg::tri::UpdateFlags<MeshImpl>::FaceBorderFromFF(impl(m));
  m->applyTransform(Mat4().setScale(-1, 1, 1));
  int wrong = 0;
  for (const FaceImpl& f : impl(m).face)
    for (int e = 0; e < 3; ++e) wrong += f.IsB(e) != (f.cFFp(e) == &f);
  EXPECT_EQ(0, wrong);
}
