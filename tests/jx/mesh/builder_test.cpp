/*
 * Tests how meshes are built, from a vertex and face list through MeshBuilder and from the
 * ready-made primitives. Builder tests add data, call createMesh and look inside the resulting
 * MeshImpl for counts, attributes, adjacency and normals. Refusals come in two kinds: bad indices
 * and bad cone arguments are thrown as plain C strings, while values that are not finite go
 * through a separate helper for runtime errors. Heap use is also compared before and after
 * repeated cone building.
 */
#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "support/heap.h"
#include "support/sanitizers.h"

#if JXTEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

using jx::FaceImpl;
using jx::Mesh;
using jx::MeshImpl;
using jx::Vec3;
using jx::VertexImpl;
using jxtest::heapInUse;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;

// Returns the text createMesh throws, or an empty string if it builds. Only C strings are caught;
// any other exception passes through and fails the test.
std::string refusal(const Mesh::MeshBuilder& b) {
  try {
    b.createMesh();
  } catch (const char* e) {
    return e;
  }
  return "";
}

}  // namespace

TEST(MeshBuilder, EmptyAndIsolated) {
  Mesh::MeshBuilder b;
  // A builder holding nothing gives an empty mesh, not a refusal.
  MeshP empty = b.createMesh();
  EXPECT_EQ(0u, impl(empty).vert.size());
  EXPECT_EQ(0u, impl(empty).face.size());

  b.addVertex(1, 2, 3);
  EXPECT_EQ(1, b.getNumVerticies());
  b.addVertex(Vec3(4, 5, 6));
  EXPECT_EQ(2, b.getNumVerticies());
  EXPECT_EQ(2, b.getNumVertices());
  // The builder keeps its contents after createMesh, so it can be extended and used again.
  MeshP m = b.createMesh();
  EXPECT_EQ(2, impl(m).vn);
  EXPECT_EQ(0, impl(m).fn);
  EXPECT_EQ(vcg::Point3d(4, 5, 6), impl(m).vert[1].P());
  for (const VertexImpl& v : impl(m).vert) {
    EXPECT_EQ(vcg::Point3d(0, 0, 0), v.cN());
    EXPECT_EQ(vcg::Point2d(0, 0), v.cT().P());
    EXPECT_EQ(vcg::Color4b(255, 255, 255, 255), v.cC());
  }
  // m is still held here, so its address cannot be reused by the second mesh and the comparison is
  // sound.
  EXPECT_NE(m.get(), b.createMesh().get()) << "each call makes a new mesh";
}

TEST(MeshBuilder, ColoursClampedAndTextureCoordinatesByPlace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Mesh::MeshBuilder b;
  for (int i = 0; i < 4; ++i) b.addVertex(i, i % 2, 0);
  // Colours and texture coordinates pair with vertices by order of adding. Three colours and one
  // coordinate for four vertices leave the later ones at their defaults.
  b.addVertexColour(Vec3(1.0, 0.5, 0.0));
  b.addVertexColour(Vec3(1.5, -0.5, nan));
  b.addVertexColour(Vec3(0.2, 2, 1e9));
  b.addVertexUV(0.25, 0.75);
  b.addFace(0, 1, 2);
  b.addFace(1, 3, 2);
  MeshP m = b.createMesh();
  const MeshImpl& s = impl(m);
  // 0.5 * 255 = 127.5 is cut down to 127, not rounded up.
  EXPECT_EQ(vcg::Color4b(255, 127, 0, 255), s.vert[0].cC());
  // 1.5 clamps to 255, while -0.5 and NaN both end as 0.
  EXPECT_EQ(vcg::Color4b(255, 0, 0, 255), s.vert[1].cC());
  EXPECT_EQ(vcg::Color4b(51, 255, 255, 255), s.vert[2].cC());
  EXPECT_EQ(vcg::Color4b(255, 255, 255, 255), s.vert[3].cC()) << "beyond the colour list: white";
  EXPECT_EQ(vcg::Point2d(0.25, 0.75), s.vert[0].cT().P());
  EXPECT_EQ(vcg::Point2d(0, 0), s.vert[1].cT().P());
  // Corners in the given order; adjacency and unit normals are built.
  EXPECT_EQ(&s.vert[3], s.face[1].cV(1));
  // Edge 1 of a face runs from corner 1 to corner 2, here vertices 1 and 2, which the second face
  // shares.
  EXPECT_EQ(&s.face[1], s.face[0].cFFp(1));
  EXPECT_NE(nullptr, s.vert[3].cVFp());
  EXPECT_NEAR(1.0, jxtest::length(s.vert[1].cN()), 1e-12);
}

TEST(MeshBuilder, RefusesBadTriangles) {
  struct Case {
    int i, j, k;
    const char* text;
  };
  // Each mesh has three vertices, so 3 is the first index past the end.
  const Case cases[] = {
      {0, 1, 3, "MeshBuilder: Face index out of range!"},
      {-1, 1, 2, "MeshBuilder: Face index out of range!"},
      {0, 1, 1, "MeshBuilder: Face uses one vertex twice!"},
      {2, 1, 2, "MeshBuilder: Face uses one vertex twice!"},
  };
  for (const Case& c : cases) {
    Mesh::MeshBuilder b;
    for (int i = 0; i < 3; ++i) b.addVertex(i, i * i, 0);
    // This face is valid, so a refusal must come from the second one.
    b.addFace(0, 1, 2);
    b.addFace(c.i, c.j, c.k);
    EXPECT_EQ(c.text, refusal(b)) << c.i << " " << c.j << " " << c.k;
  }
  std::vector<Vec3> positions(3, Vec3(0, 0, 0));
  std::vector<boost::tuple<int, int, int> > triangles(1, boost::make_tuple(0, 1, 5));
  EXPECT_THROW(Mesh::MeshBuilder::createMesh(positions, triangles), const char*);
  triangles[0] = boost::make_tuple(0, 2, 1);
  positions[1] = Vec3(1, 0, 0);
  positions[2] = Vec3(0, 1, 0);
  MeshP m = Mesh::MeshBuilder::createMesh(positions, triangles);
  // With the order 0, 2, 1 the edges are (0,1,0) and (1,0,0), whose cross product is (0,0,-1):
  // winding decides the side the normal points to.
  EXPECT_EQ(vcg::Point3d(0, 0, -1), impl(m).face[0].N());
}

/* A position that is not finite, used by a face or by none, is refused as
   a vertex refuses it; finite extremes are built. */
TEST(MeshBuilder, RefusesPositionsThatAreNotFinite) {
  const double inf = HUGE_VAL;
  struct Case {
    Vec3 p;
    const char* text;
  };
  // An empty text marks a position that must be accepted. The last row holds the most negative
  // double and the smallest positive one.
  const Case cases[] = {
      {Vec3(1, std::nan(""), 0), "MeshBuilder: (1, nan, 0) is not a finite position"},
      {Vec3(-inf, 0, 0), "MeshBuilder: (-inf, 0, 0) is not a finite position"},
      {Vec3(0, 0, inf), "MeshBuilder: (0, 0, inf) is not a finite position"},
      {Vec3(1e308, -1.7976931348623157e308, 5e-324), ""},
  };
  for (const Case& c : cases)
    for (bool used : {true, false}) {
      Mesh::MeshBuilder b;
      b.addVertex(0, 0, 0);
      b.addVertex(c.p);
      b.addVertex(0, 1, 0);
      // The tested position is vertex 1, so this face refers to it; without the face it stays
      // isolated and must be checked all the same.
      if (used) b.addFace(0, 1, 2);
      EXPECT_EQ(c.text, jxtest::runtimeRefusal([&] { b.createMesh(); })) << used;
    }
}

TEST(MeshPrimitives, CountsAndShapes) {
  struct Case {
    const char* name;
    MeshP m;
    int vertices, faces;
    bool closed;
  };
  // Later checks pick rows by index, so new rows belong at the end. Every row satisfies faces = 2
  // * vertices - 4, as a closed triangle surface without handles must: 2 * 642 - 4 = 1280 for the
  // sphere. A cone with two non-zero radii has two rings and two centres, so n = 6 gives 14
  // vertices.
  const Case cases[] = {
      {"cube", Mesh::Primitives::Cube(), 8, 12, true},
      {"tetrahedron", Mesh::Primitives::Tetrahedron(), 4, 4, true},
      {"octahedron", Mesh::Primitives::Octahedron(), 6, 8, true},
      {"dodecahedron", Mesh::Primitives::Dodecahedron(), 32, 60, true},
      {"icosahedron", Mesh::Primitives::Icosahedron(), 12, 20, true},
      {"sphere", Mesh::Primitives::Sphere(), 642, 1280, true},
      {"cone(1, 0, 8)", Mesh::Primitives::Cone(1, 0, 8), 10, 16, true},
      {"cone(0, 1, 8)", Mesh::Primitives::Cone(0, 1, 8), 10, 16, true},
      {"cone(1, 2, 6)", Mesh::Primitives::Cone(1, 2, 6), 14, 24, true},
      {"cylinder(4)", Mesh::Primitives::Cylinder(4), 10, 16, true},
      {"cone(1, 1, 0)", Mesh::Primitives::Cone(1, 1, 0), 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshImpl& s = impl(c.m);
    EXPECT_EQ(c.vertices, s.vn);
    EXPECT_EQ(c.faces, s.fn);
    // The cone with n = 0 has no faces and still counts as closed.
    EXPECT_EQ(c.closed, jxtest::isClosed(s));
    for (const FaceImpl& f : s.face) EXPECT_NEAR(1.0, jxtest::length(f.cN()), 1e-12);
    for (const VertexImpl& v : s.vert) {
      // Vertices without a face, such as the two of cone(1, 1, 0), have no normal to check.
      if (v.cVFp()) {
        EXPECT_NEAR(1.0, jxtest::length(v.cN()), 1e-12);
      }
    }
  }

  const MeshImpl& sphere = impl(cases[5].m);
  for (const VertexImpl& v : sphere.vert) EXPECT_NEAR(1.0, jxtest::length(v.cP()), 1e-12);
  // Outward: a face normal points away from the centre.
  for (const FaceImpl& f : sphere.face) EXPECT_GT(f.cN() * f.cV(0)->cP(), 0);

  EXPECT_NEAR(1.1189, jxtest::length(impl(cases[4].m).vert[0].cP()), 1e-4);
  for (const VertexImpl& v : impl(cases[0].m).vert)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, std::fabs(v.cP()[i])) << "cube corners at +-1";
  // The first radius belongs to the end at y = -1 and the second to the end at y = 1, so a zero
  // second radius puts the apex on top.
  EXPECT_EQ(vcg::Point3d(0, 1, 0), impl(cases[6].m).vert[1].cP()) << "apex of cone(1, 0, 8)";
  EXPECT_EQ(vcg::Point3d(0, -1, 0), impl(cases[7].m).vert[0].cP()) << "apex of cone(0, 1, 8)";
  // Vertices 0 and 1 are the two end centres, so the bottom ring starts at 2. With four points,
  // the second is a quarter turn on, at (0, -1, 1).
  const vcg::Point3d ring = impl(cases[9].m).vert[3].cP();  // cylinder, bottom ring, second point
  EXPECT_NEAR(0, ring[0], 1e-12);
  EXPECT_EQ(-1, ring[1]);
  EXPECT_NEAR(1, ring[2], 1e-12);
}

/* A script may build a cone every frame: each must give back all it took. */
TEST(MeshPrimitives, ConesAndCylindersLeakNothing) {
  auto build = [] {
    for (int i = 0; i < 100; ++i) {
      Mesh::Primitives::Cone(1, 0.5, 16);
      Mesh::Primitives::Cone(0, 1, 8);
      Mesh::Primitives::Cylinder(12);
    }
  };
  // Without this first round, one-time allocations would be counted as growth below.
  build();  // whatever is made once and kept
  const size_t before = heapInUse();
  build();
  EXPECT_EQ(before, heapInUse());
#if JXTEST_ASAN
  // Leaves the process running if it finds a leak and returns non-zero, so the test reports it as
  // an ordinary failure.
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
}

TEST(MeshPrimitives, ConeRefusals) {
  EXPECT_THROW(Mesh::Primitives::Cone(0, 0, 8), const char*);
  EXPECT_THROW(Mesh::Primitives::Cone(1, 1, -1), const char*);
  EXPECT_THROW(Mesh::Primitives::Cylinder(-2), const char*);
  // One segment is too few, although zero segments are accepted and give just the two centres.
  EXPECT_THROW(Mesh::Primitives::Cone(1, 2, 1), const char*) << "faces would repeat a ring vertex";
}

/* A radius that is NaN or infinite is refused before anything is built,
   naming the value and which radius it is; the first one found is named. */
TEST(MeshPrimitives, ConeRefusesRadiiThatAreNotFinite) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    double r1, r2;
    int n;
    const char* text;
  };
  // The last two rows pair a bad radius with a count of 0 or -1, and the radius is still what gets
  // reported. A negative NaN prints without its sign.
  const Case cases[] = {
      {inf, 0.5, 16, "cone: inf is not a finite radius (r1)"},
      {nan, 0.5, 16, "cone: nan is not a finite radius (r1)"},
      {-inf, 0, 8, "cone: -inf is not a finite radius (r1)"},
      {1, inf, 8, "cone: inf is not a finite radius (r2)"},
      {0, -nan, 8, "cone: nan is not a finite radius (r2)"},
      {1, -inf, 0, "cone: -inf is not a finite radius (r2)"},
      {nan, inf, -1, "cone: nan is not a finite radius (r1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, jxtest::runtimeRefusal([&] { Mesh::Primitives::Cone(c.r1, c.r2, c.n); })) << c.text;
  // Finite radii, however large, small or negative, build as before.
  for (const double r : {1e300, -2.0, 1e-300}) {
    // Both radii are non-zero, so 2 * 6 + 2 = 14 vertices are expected whatever the size or sign
    // of r.
    MeshP m = Mesh::Primitives::Cone(r, 0.5, 6);
    EXPECT_EQ(14, impl(m).vn);
    for (const VertexImpl& v : impl(m).vert) EXPECT_TRUE(jx::finite(v.cP())) << r;
  }
}
