#include "jx/mesh/meshtest.h"

#include "jx/mesh/face.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/vertex.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

using jx::FaceImpl;
using jx::Mat4;
using jx::Mesh;
using jx::MeshImpl;
using jx::Proxy;
using jx::Vec3;
using jx::VertexImpl;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;

/* A 4 x 4 grid of points (i, j, 0) at index 4j + i, two triangles per cell
   split along the (i, j)-(i+1, j+1) diagonal, counter-clockwise from +z. */
MeshP grid(double lift6 = 0, double lift1 = 0) {
  Mesh::MeshBuilder b;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      b.addVertex(i, j, 0);
      b.addVertexUV(i, j);
    }
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const int v = 4 * j + i;
      b.addFace(v, v + 1, v + 5);
      b.addFace(v, v + 5, v + 4);
    }
  MeshP m = b.createMesh();
  impl(m).vert[6].P()[2] = lift6;
  impl(m).vert[1].P()[2] = lift1;
  return m;
}

}  // namespace

TEST(MeshSync, LeavesUnusedVerticesAndZeroNormalsAlone) {
  MeshP empty(new Mesh);
  empty->sync();
  EXPECT_EQ(0, impl(empty).vn);

  // A unit right triangle, a degenerate one and a vertex that no face uses.
  Mesh::MeshBuilder b;
  b.addVertex(0, 0, 0);
  b.addVertex(2, 0, 0);
  b.addVertex(0, 2, 0);
  b.addVertex(4, 0, 0);  // on the line through 0 and 1
  b.addVertex(9, 9, 9);
  b.addFace(0, 1, 2);
  b.addFace(0, 1, 3);
  MeshP m = b.createMesh();
  MeshImpl& s = impl(m);
  EXPECT_EQ(vcg::Point3d(0, 0, 1), s.face[0].N());
  EXPECT_EQ(vcg::Point3d(0, 0, 0), s.face[1].N());
  EXPECT_EQ(vcg::Point3d(0, 0, 0), s.vert[4].N()) << "fresh vertices start with a zero normal";
  EXPECT_EQ(vcg::Point3d(0, 0, 0), s.vert[3].N()) << "only a degenerate face uses it";

  s.vert[4].N() = vcg::Point3d(0, 3, 0);
  m->sync();
  EXPECT_EQ(vcg::Point3d(0, 1, 0), s.vert[4].N()) << "kept, but made unit";
  EXPECT_TRUE(s.vert[4].IsV());
  EXPECT_FALSE(s.vert[0].IsV());
}

/* Normals of meshes far too large or too small for the plain sums: scaled
   by a power of two they are the very bits of the unscaled mesh's, scaled
   otherwise nearly so. With one vertex pulled out, faces of very different
   sizes meet at its neighbours (the pulled faces are too thin to compare
   but bit for bit). */
TEST(MeshSync, NormalsOfHugeAndTinyMeshesAreTheUnitOnes) {
  const struct Row {
    double factor;
    bool pulled;
  } rows[] = {{std::ldexp(1.0, 600), true}, {std::ldexp(1.0, -600), true}, {1e150, false}, {1e-150, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.factor);
    MeshP ref = Mesh::Primitives::Sphere();
    if (row.pulled) impl(ref).vert[0].P() *= std::ldexp(1.0, 40);
    ref->sync();
    const MeshImpl& r = impl(ref);
    MeshP m = ref->clone();
    MeshImpl& s = impl(m);
    for (VertexImpl& v : s.vert) v.P() *= row.factor;
    m->sync();
    auto same = [&](const vcg::Point3d& got, const vcg::Point3d& want) {
      if (row.pulled) EXPECT_EQ(want, got);
      else EXPECT_LT((got - want).Norm(), 1e-12);
    };
    for (size_t j = 0; j < s.face.size(); ++j) same(s.face[j].cN(), r.face[j].cN());
    for (size_t i = 0; i < s.vert.size(); ++i) same(s.vert[i].cN(), r.vert[i].cN());
    // A face handle's own normal too.
    m->_newSP(&s.face[5])->calculateNormal();
    same(s.face[5].cN(), r.face[5].cN());
  }
}

/* Face normals with known answers: a face's normal follows from its edges
   alone, however long, short, unlike or far from the origin they are. Each
   face is tried alone, where the plain sums serve, and beside a face too
   small for them, which sends the whole mesh the scaled way; its corners
   get its normal, and a face handle computes the same. A face without area
   in stored doubles keeps a zero normal. */
TEST(MeshSync, FaceNormalsFollowFromTheEdgesAtEveryScale) {
  const double r3 = 1 / std::sqrt(3.0), up = std::ldexp(1.0, 600), down = std::ldexp(1.0, -600);
  const vcg::Point3d X(1, 0, 0), Z(0, 0, 1), slant(r3, r3, r3), none(0, 0, 0);
  const struct Row {
    const char* name;
    Vec3 a, b, c;
    vcg::Point3d normal;
  } rows[] = {
      {"unit", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Z},
      {"2^600", Vec3(up, 0, 0), Vec3(0, up, 0), Vec3(0, 0, up), slant},
      {"2^-600", Vec3(down, 0, 0), Vec3(0, down, 0), Vec3(0, 0, down), slant},
      {"1e300", Vec3(1e300, 0, 0), Vec3(0, 1e300, 0), Vec3(0, 0, 1e300), slant},
      {"1e-300", Vec3(1e-300, 0, 0), Vec3(0, 1e-300, 0), Vec3(0, 0, 1e-300), slant},
      {"edges overflow", Vec3(-1e308, 0, 0), Vec3(1e308, 0, 0), Vec3(0, 1e308, 0), Z},
      {"sliver 1e162 long", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1e162, 1, 0), Z},
      {"sliver 1e300 long", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1e300, 1, 0), Z},
      {"edges 1e200 and 1e-200", Vec3(0, 0, 0), Vec3(1e200, 0, 0), Vec3(0, 1e-200, 0), Z},
      {"edges 1e-100 and 1e-250", Vec3(0, 0, 0), Vec3(1e-100, 0, 0), Vec3(0, 1e-250, 0), Z},
      {"1e-100 across at x = 1e100", Vec3(1e100, 0, 0), Vec3(1e100, 1e-100, 0), Vec3(1e100, 0, 1e-100), X},
      {"unit at x = 1e200", Vec3(1e200, 0, 0), Vec3(1e200, 1, 0), Vec3(1e200, 0, 1), X},
      {"collinear", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(3, 0, 0), none},
      {"collinear, 1e-200 long", Vec3(0, 0, 0), Vec3(1e-200, 0, 0), Vec3(3e-200, 0, 0), none},
      {"collinear, 1e300 long", Vec3(0, 0, 0), Vec3(1e300, 1e300, 0), Vec3(-1e300, -1e300, 0), none},
      // 1e100 + 1e-100 is stored as 1e100.
      {"one point once stored", Vec3(1e100, 0, 0), Vec3(1e100 + 1e-100, 0, 0), Vec3(1e100 + 2e-100, 0, 0), none},
  };
  // Its cross product, 1e-400, is below the range of doubles.
  const std::vector<Vec3> tiny = {Vec3(0, 0, 0), Vec3(0, 0, 1e-200), Vec3(1e-200, 0, 0)};
  const vcg::Point3d tinyNormal(0, 1, 0);
  auto expectNormal = [](const vcg::Point3d& got, const vcg::Point3d& want, const char* what) {
    if (want == vcg::Point3d(0, 0, 0)) EXPECT_EQ(want, got) << what;
    else EXPECT_LT((got - want).Norm(), 1e-15) << what << ": " << got[0] << " " << got[1] << " " << got[2];
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool beside : {false, true}) {
      SCOPED_TRACE(beside ? "beside a tiny face" : "alone");
      std::vector<Vec3> p = {row.a, row.b, row.c};
      std::vector<int> c = {0, 1, 2};
      if (beside) {
        p.insert(p.end(), tiny.begin(), tiny.end());
        c.insert(c.end(), {3, 4, 5});
      }
      MeshP m = jxtest::build(p, c);
      MeshImpl& s = impl(m);
      m->sync();
      expectNormal(s.face[0].cN(), row.normal, "sync, face");
      for (int i = 0; i < 3; ++i) expectNormal(s.vert[i].cN(), row.normal, "sync, corner");
      if (beside) {
        expectNormal(s.face[1].cN(), tinyNormal, "sync, tiny face");
        for (int i = 3; i < 6; ++i) expectNormal(s.vert[i].cN(), tinyNormal, "sync, tiny face's corner");
      }
      s.face[0].N() = vcg::Point3d(7, 7, 7);
      m->_newSP(&s.face[0])->calculateNormal();
      expectNormal(s.face[0].cN(), row.normal, "calculateNormal");
    }
  }
}

TEST(MeshSubdivide, CountsOfTheCube) {
  MeshP c = Mesh::Primitives::Cube();
  c->subdivide(1);
  EXPECT_EQ(48, impl(c).fn);
  EXPECT_EQ(26, impl(c).vn);
  EXPECT_TRUE(jxtest::isClosed(impl(c)));
  c->subdivide(1);
  EXPECT_EQ(192, impl(c).fn);

  MeshP two = Mesh::Primitives::Cube();
  two->subdivide(2);
  EXPECT_EQ(192, impl(two).fn);
  EXPECT_EQ(98, impl(two).vn);
  for (const VertexImpl& v : impl(two).vert) EXPECT_NEAR(1.0, jxtest::length(v.cN()), 1e-12);

  MeshP s = Mesh::Primitives::Cube();
  s->smoothSubdivide(1);
  EXPECT_EQ(48, impl(s).fn);
  EXPECT_EQ(26, impl(s).vn);
}

TEST(MeshSubdivide, NonPositiveCountsChangeNothing) {
  for (int n : {0, -3}) {
    MeshP c = Mesh::Primitives::Cube();
    impl(c).vert[0].N() = vcg::Point3d(5, 5, 5);  // a stale normal stays stale
    c->subdivide(n);
    c->smoothSubdivide(n);
    EXPECT_EQ(8, impl(c).vn);
    EXPECT_EQ(12, impl(c).fn);
    EXPECT_EQ(vcg::Point3d(5, 5, 5), impl(c).vert[0].N());
  }
}

TEST(MeshSubdivide, RefusesNonManifoldEdges) {
  // Three triangles on the edge 0-1.
  Mesh::MeshBuilder b;
  b.addVertex(0, 0, 0);
  b.addVertex(1, 0, 0);
  b.addVertex(0, 1, 0);
  b.addVertex(0, -1, 0);
  b.addVertex(0, 0, 1);
  b.addFace(0, 1, 2);
  b.addFace(1, 0, 3);
  b.addFace(0, 1, 4);
  MeshP fan = b.createMesh();
  MeshP flatCone = Mesh::Primitives::Cone(1, 1, 2);
  for (const MeshP& m : {fan, flatCone}) {
    const int faces = impl(m).fn;
    EXPECT_THROW(m->subdivide(1), const char*);
    EXPECT_THROW(m->smoothSubdivide(1), const char*);
    EXPECT_EQ(faces, impl(m).fn);
  }
}

TEST(MeshSubdivide, MidpointAveragesColoursAndTextureCoordinates) {
  Mesh::MeshBuilder b;
  b.addVertex(0, 0, 0);
  b.addVertex(2, 0, 0);
  b.addVertex(0, 2, 0);
  b.addVertexColour(Vec3(1, 0, 0));
  b.addVertexColour(Vec3(0, 1, 0));
  b.addVertexUV(0, 0);
  b.addVertexUV(1, 0.5);
  b.addFace(0, 1, 2);
  MeshP m = b.createMesh();
  m->subdivide(1);
  MeshImpl& s = impl(m);
  EXPECT_EQ(6, s.vn);
  EXPECT_EQ(4, s.fn);
  const int mid01 = jxtest::findVertexXY(s, 1, 0, 3);
  ASSERT_GE(mid01, 0);
  EXPECT_EQ(vcg::Color4b(127, 127, 0, 255), s.vert[mid01].C());
  EXPECT_EQ(vcg::Point2d(0.5, 0.25), s.vert[mid01].T().P());
  const int mid12 = jxtest::findVertexXY(s, 1, 1, 3);
  ASSERT_GE(mid12, 0);
  EXPECT_EQ(vcg::Color4b(127, 255, 127, 255), s.vert[mid12].C());
  EXPECT_EQ(vcg::Point2d(0.5, 0.25), s.vert[mid12].T().P());
}

/* n separate triangles, each with corners of its own. */
MeshP separateTriangles(int n) {
  std::vector<Vec3> positions;
  std::vector<int> corners;
  for (int i = 0; i < n; ++i) {
    for (const Vec3& p : {Vec3(i, 0, 0), Vec3(i, 1, 0), Vec3(i, 0, 1)}) {
      corners.push_back(static_cast<int>(positions.size()));
      positions.push_back(p);
    }
  }
  return jxtest::build(positions, corners);
}

/* The subdivision limit is decided from counts, before anything is made:
   each pass makes four faces of one and a vertex of every edge. A closed
   mesh has half a vertex a face, separate triangles split five times
   more: at the largest of each within the limits, and one more. */
TEST(MeshSubdivide, TheLimitCountsTheFacesAndTheVerticesToBeMade) {
  const struct {
    const char* what;
    MeshP mesh;
    const char* refusal;
  } rows[] = {
      // 11,997,184 faces, 5,998,594 vertices.
      {"closed, at the limit", Mesh::Primitives::Cylinder(2929), nullptr},
      // 12,001,280 faces.
      {"closed, past it", Mesh::Primitives::Cylinder(2930), jx::kTooManySubdivisionFaces.c_str()},
      // 10,951,680 faces, 5,999,895 vertices.
      {"separate triangles, at the limit", separateTriangles(10695), nullptr},
      // 10,952,704 faces, 6,000,456 vertices.
      {"separate triangles, past it", separateTriangles(10696), jx::kTooManySubdivisionVertices.c_str()},
  };
  for (const auto& r : rows) {
    const size_t vertices = impl(r.mesh).vert.size(), faces = impl(r.mesh).face.size();
    std::string thrown;
    try {
      EXPECT_EQ(5, jx::subdivisionPasses(*r.mesh, 5)) << r.what;
    } catch (const char* text) {
      thrown = text;
    }
    EXPECT_EQ(r.refusal ? r.refusal : "", thrown) << r.what;
    EXPECT_EQ(vertices, impl(r.mesh).vert.size()) << r.what;
    EXPECT_EQ(faces, impl(r.mesh).face.size()) << r.what;
  }
}

/* Texture coordinates whose sums overflow: both rules give each new
   vertex the midpoint of its edge's ends, finite. The new vertices come
   in edge order: corners 0-1, 1-2, 2-0. */
TEST(MeshSubdivide, MidpointsOfFarTextureCoordinatesAreFinite) {
  for (bool smooth : {false, true}) {
    Mesh::MeshBuilder b;
    b.addVertex(0, 0, 0);
    b.addVertex(2, 0, 0);
    b.addVertex(0, 2, 0);
    b.addVertexUV(1e308, -1e308);
    b.addVertexUV(1.5e308, 1e308);
    b.addVertexUV(-1e308, 1.7e308);
    b.addFace(0, 1, 2);
    MeshP m = b.createMesh();
    if (smooth)
      m->smoothSubdivide(1);
    else
      m->subdivide(1);
    MeshImpl& s = impl(m);
    ASSERT_EQ(6, s.vn);
    const vcg::Point2d expected[] = {{1.25e308, 0}, {2.5e307, 1.35e308}, {0, 3.5e307}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(expected[k][0], s.vert[3 + k].T().P()[0]) << k << (smooth ? " smooth" : "");
      EXPECT_DOUBLE_EQ(expected[k][1], s.vert[3 + k].T().P()[1]) << k << (smooth ? " smooth" : "");
    }
  }
}

TEST(MeshSubdivide, ButterflyOnAnOpenGrid) {
  // Vertex 6 is (2, 1), a corner opposite the inner edge (1, 1)-(2, 2);
  // vertex 1 is (1, 0), across one of that face's other edges, and an end
  // of the border edge (0, 0)-(1, 0).
  MeshP m = grid(8, 32);
  m->smoothSubdivide(1);
  MeshImpl& s = impl(m);
  EXPECT_EQ(16 + 33, s.vn);
  EXPECT_EQ(72, s.fn);

  // Inner edge: (a + b)/2 + (c + d)/8 - (e + f + g + h)/16.
  const int inner = jxtest::findVertexXY(s, 1.5, 1.5, 16);
  ASSERT_GE(inner, 0);
  EXPECT_NEAR(8.0 / 8 - 32.0 / 16, s.vert[inner].P()[2], 1e-12);
  EXPECT_EQ(vcg::Point2d(1.5, 1.5), s.vert[inner].T().P());

  // Border edge (0, 0)-(1, 0), the border going on to (0, 1) and (2, 0):
  // (a + b)·9/16 - (a' + b')/16.
  const double x = 9.0 / 16 - 2.0 / 16, y = -1.0 / 16;
  const int border = jxtest::findVertexXY(s, x, y, 16);
  ASSERT_GE(border, 0);
  EXPECT_NEAR(32 * 9.0 / 16, s.vert[border].P()[2], 1e-12);
  EXPECT_EQ(vcg::Point2d(0.5, 0), s.vert[border].T().P());
}

/* Meshes so far out that sums of their coordinates overflow. Midpoints are
   those of the unit mesh scaled, to the bit; butterfly points those of the
   unit mesh scaled, within rounding, as far as they lie within the double
   range, and a pass that would leave it is refused with the mesh as it
   was. */
TEST(MeshSubdivide, FarMeshesStayFinite) {
  const auto scaled = [](MeshP m, double s) {
    m->applyTransform(Mat4().setScale(s));
    return m;
  };
  const auto positions = [](const MeshP& m) {
    std::vector<vcg::Point3d> p;
    for (const VertexImpl& v : impl(m).vert) p.push_back(v.cP());
    return p;
  };
  MeshP unit = Mesh::Primitives::Cube();
  unit->subdivide(1);
  MeshP far = scaled(Mesh::Primitives::Cube(), 1e308);
  far->subdivide(1);
  ASSERT_EQ(26u, impl(far).vert.size());
  for (size_t i = 0; i < impl(far).vert.size(); ++i)
    EXPECT_EQ(impl(unit).vert[i].cP() * 1e308, impl(far).vert[i].cP()) << i;

  // The cube's butterfly points reach 3/2 of its corners; the
  // octahedron's none beyond its corners, which 1.7e308 puts past the
  // reach of a pass unchecked; the open grid's border points little
  // beyond it.
  struct Row {
    MeshP (*make)();
    double scale;
  };
  const Row rows[] = {{Mesh::Primitives::Cube, 1e308},
                      {Mesh::Primitives::Octahedron, 1.7e308},
                      {[] { return grid(); }, 5e307}};
  for (const Row& r : rows) {
    MeshP near = r.make();
    near->smoothSubdivide(1);
    MeshP m = scaled(r.make(), r.scale);
    jx::VertexSet handles = m->selectAllVertices();
    m->smoothSubdivide(1);
    const std::vector<vcg::Point3d> want = positions(near), got = positions(m);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(want[i][k] * r.scale, got[i][k], 1e-15 * r.scale) << i;
    size_t i = 0;
    for (const auto& h : *handles) EXPECT_EQ(&impl(m).vert[i++], h->_element());
    for (const VertexImpl& v : impl(m).vert) EXPECT_NEAR(1.0, jxtest::length(v.cN()), 1e-12);
  }

  MeshP beyond = scaled(Mesh::Primitives::Cube(), 1.2e308);
  const std::string before = jxtest::snapshot(impl(beyond));
  const std::string why = jxtest::runtimeRefusal([&] { beyond->smoothSubdivide(1); });
  EXPECT_TRUE(std::regex_match(why, std::regex("smoothSubdivide: \\(.*inf.*\\) is not a finite position"))) << why;
  EXPECT_EQ(before, jxtest::snapshot(impl(beyond)));
}

/* Matrices with an element that is not finite, and finite ones that take
   a position beyond the double range: refused, with the mesh as it was;
   the same matrix on a mesh that stays in range is taken. */
TEST(MeshApplyTransform, WhatIsNotFiniteIsRefusedWithTheMeshUnchanged) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  Mat4 shear = Mat4::Identity();
  shear.ElementAt(0, 1) = 1;  // x + y
  Mat4 vanishing = Mat4::Identity();
  vanishing.ElementAt(3, 3) = 1e-310;  // w
  Mat4 wNaN = Mat4::Identity();
  wNaN.ElementAt(3, 2) = nan;
  struct Row {
    double size;  // of the cube the matrix is applied to
    Mat4 m;
    const char* refusal;
  };
  const Row rows[] = {
      {1, Mat4().setTranslate(nan, 0, 0), "applyTransform: a matrix with nan at (0, 3) is not a finite transform"},
      {1, Mat4().setScale(inf), "applyTransform: a matrix with inf at (0, 0) is not a finite transform"},
      {1, Mat4().setScale(1, -inf, 1), "applyTransform: a matrix with -inf at (1, 1) is not a finite transform"},
      {1, wNaN, "applyTransform: a matrix with nan at (3, 2) is not a finite transform"},
      {1e300, Mat4().setScale(1e300), "applyTransform: (-inf, -inf, -inf) is not a finite position"},
      {1.5e308, shear, "applyTransform: (-inf, -1.5e+308, -1.5e+308) is not a finite position"},
      {1, vanishing, "applyTransform: (-inf, -inf, -inf) is not a finite position"},
      {1, Mat4().setScale(1e300), nullptr},
      {1e308, shear * Mat4().setScale(0.5), nullptr},
  };
  for (const Row& r : rows) {
    MeshP m = Mesh::Primitives::Cube();
    if (r.size != 1) m->applyTransform(Mat4().setScale(r.size));
    const std::string before = jxtest::snapshot(impl(m));
    const std::string why = jxtest::runtimeRefusal([&] { m->applyTransform(r.m); });
    if (r.refusal) {
      EXPECT_EQ(r.refusal, why);
      EXPECT_EQ(before, jxtest::snapshot(impl(m))) << r.refusal;
    } else {
      EXPECT_EQ("", why);
      for (const VertexImpl& v : impl(m).vert) EXPECT_TRUE(jx::finite(v.cP()));
    }
  }
}

/* Positions and normals are written in one pass: a position found not to
   be finite at the last vertex leaves every vertex as it was, bit for bit. */
TEST(MeshApplyTransform, ARefusalAtTheLastVertexLeavesEveryVertexAsItWas) {
  MeshP m = jxtest::build({Vec3(0.25, 0.5, 1), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1e308, 0, 0)},
                          {0, 1, 2, 0, 2, 3, 0, 3, 1});
  const std::string before = jxtest::snapshot(impl(m));
  EXPECT_EQ("applyTransform: (inf, 0, 0) is not a finite position",
            jxtest::runtimeRefusal([&] { m->applyTransform(Mat4().setScale(2)); }));
  EXPECT_EQ(before, jxtest::snapshot(impl(m)));
  m->applyTransform(Mat4().setScale(0.5));
  EXPECT_EQ(0.125, impl(m).vert[0].cP()[0]);
  EXPECT_EQ(5e307, impl(m).vert[4].cP()[0]);
}

TEST(MeshApplyTransform, PositionsAndNormals) {
  struct Case {
    const char* name;
    Mat4 m;
    Vec3 p;  // where (1, 1, 1) goes
    Vec3 n;  // where the normal (0, 0, 1) goes
  };
  Mat4 mirror = Mat4::Identity();
  mirror.ElementAt(0, 0) = -1;
  mirror.ElementAt(2, 2) = 8;
  Mat4 flat;
  flat.setScale(1, 1, 0);
  Mat4 projective = Mat4::Identity();
  projective.ElementAt(3, 0) = 1;  // w = x + 1
  Mat4 translate, uniform, nonUniform;
  translate.setTranslate(1, 2, 3);
  uniform.setScale(2);
  nonUniform.setScale(1, 2, 4);
  const Case cases[] = {
      {"translation", translate, Vec3(2, 3, 4), Vec3(0, 0, 1)},
      {"uniform scale", uniform, Vec3(2, 2, 2), Vec3(0, 0, 1)},
      {"non-uniform scale", nonUniform, Vec3(1, 2, 4), Vec3(0, 0, 2)},
      // det -8, cube root 2 of its magnitude: diagonal (-1/2, 1/2, 4)
      {"mirror", mirror, Vec3(-1, 1, 8), Vec3(0, 0, 4)},
      {"singular", flat, Vec3(1, 1, 0), Vec3(0, 0, 0)},
      {"projective", projective, Vec3(0.5, 0.5, 0.5), Vec3(0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh::MeshBuilder b;
    b.addVertex(1, 1, 1);
    b.addVertex(2, 1, 1);
    b.addVertex(1, 2, 1);
    MeshP m = b.createMesh();
    impl(m).vert[0].N() = vcg::Point3d(0, 0, 1);
    m->applyTransform(c.m);
    const VertexImpl& v = impl(m).vert[0];
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.p[i], v.cP()[i], 1e-12);
      EXPECT_NEAR(c.n[i], v.cN()[i], 1e-6);
    }
  }
}

TEST(MeshApplyTransform, FaceNormalsFollowAndStayFinite) {
  MeshP c = Mesh::Primitives::Cube();
  Mat4 mirror;
  mirror.setScale(-1, 1, 1);
  c->applyTransform(mirror);
  for (const FaceImpl& f : impl(c).face) EXPECT_NEAR(1.0, jxtest::length(f.cN()), 1e-12);
  for (const VertexImpl& v : impl(c).vert) EXPECT_NEAR(1.0, jxtest::length(v.cN()), 1e-12);
}

TEST(MeshClone, DeepAndIndependent) {
  MeshP empty(new Mesh);
  MeshP emptyCopy = empty->clone();
  EXPECT_EQ(0u, impl(emptyCopy).vert.size());
  EXPECT_EQ(0u, impl(emptyCopy).face.size());

  Mesh::MeshBuilder b;
  for (int i = 0; i < 4; ++i) {
    b.addVertex(i, i * i, 1);
    b.addVertexColour(Vec3(0.25 * i, 1, 0));
    b.addVertexUV(i, -i);
  }
  b.addFace(0, 1, 2);
  b.addFace(0, 2, 3);
  b.addFace(1, 3, 2);
  MeshP m = b.createMesh();
  MeshImpl& s = impl(m);
  s.vert[2].C()[3] = 7;
  // What an edge split leaves: a deleted slot that is no longer counted.
  s.face[1].SetD();
  --s.fn;
  m->_vpl().push_back(boost::shared_ptr<Proxy<VertexImpl> >(new Proxy<VertexImpl>(m.get(), &s.vert[0])));

  MeshP c = m->clone();
  MeshImpl& t = impl(c);
  ASSERT_EQ(s.vert.size(), t.vert.size());
  ASSERT_EQ(s.face.size(), t.face.size());
  EXPECT_EQ(s.vn, t.vn);
  EXPECT_EQ(2, t.fn);
  for (size_t i = 0; i < s.vert.size(); ++i) {
    EXPECT_EQ(s.vert[i].P(), t.vert[i].P());
    EXPECT_EQ(s.vert[i].N(), t.vert[i].N());
    EXPECT_EQ(s.vert[i].C(), t.vert[i].C());
    EXPECT_EQ(s.vert[i].T().P(), t.vert[i].T().P());
  }
  for (size_t j = 0; j < s.face.size(); ++j) {
    EXPECT_EQ(s.face[j].IsD(), t.face[j].IsD());
    EXPECT_EQ(s.face[j].N(), t.face[j].N());
    for (int k = 0; k < 3; ++k) {
      if (s.face[j].IsD())
        EXPECT_EQ(nullptr, t.face[j].V(k)) << "a deleted slot's corners may point anywhere";
      else
        EXPECT_EQ(vcg::tri::Index(s, s.face[j].V(k)), vcg::tri::Index(t, t.face[j].V(k)));
    }
  }
  EXPECT_EQ(&t.face[2], t.vert[3].VFp()) << "adjacency is the copy's own";
  EXPECT_TRUE(c->_vpl().empty());

  t.vert[0].P() = vcg::Point3d(7, 7, 7);
  EXPECT_EQ(vcg::Point3d(0, 0, 1), s.vert[0].P());

  std::ostringstream a, z;
  a << *m;
  z << *c;
  EXPECT_NE(a.str(), z.str());
}

TEST(MeshBounds, EmptyAndCube) {
  double b[6];
  MeshP empty(new Mesh);
  empty->getBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
  EXPECT_EQ((std::vector<double>{1, 1, 1, -1, -1, -1}), std::vector<double>(b, b + 6));
  MeshP c = Mesh::Primitives::Cube();
  Mat4 t;
  t.setTranslate(1, 2, 3);
  c->applyTransform(t);
  c->getBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
  EXPECT_EQ((std::vector<double>{0, 1, 2, 2, 3, 4}), std::vector<double>(b, b + 6));
}

TEST(MeshPrint, WordAndAddress) {
  MeshP m(new Mesh);
  std::ostringstream os;
  os << *m;
  EXPECT_TRUE(std::regex_match(os.str(), std::regex("mesh 0x[0-9a-f]+"))) << os.str();
  std::ostringstream address;
  address << static_cast<const void*>(m.get());
  EXPECT_EQ("mesh " + address.str(), os.str());
}

TEST(VertexImplBones, FourAtMost) {
  VertexImpl v;
  boost::shared_ptr<jx::Bone> none;
  for (int i = 0; i < 4; ++i) {
    v.P() = vcg::Point3d(i, 0, 0);
    v.bindBone(none, 0.25 * i);
    EXPECT_EQ(i + 1, v.mNumBones);
    EXPECT_EQ(Vec3(i, 0, 0), v.mRestPosition);
  }
  v.P() = vcg::Point3d(9, 9, 9);
  try {
    v.bindBone(none, 1);
    FAIL() << "a fifth bone was bound";
  } catch (const char* e) {
    EXPECT_STREQ("VertexImpl: Attempting to bind too many bones!", e);
  }
  EXPECT_EQ(4, v.mNumBones);
  EXPECT_EQ(Vec3(3, 0, 0), v.mRestPosition);
  EXPECT_EQ(0.75, v.mBoneWeights[3]);
}

TEST(MeshHandles, FollowSubdivisionAndAreClearedWithTheMesh) {
  typedef boost::shared_ptr<Proxy<VertexImpl> > VP;
  typedef boost::shared_ptr<Proxy<FaceImpl> > FP;
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smoothSubdivide" : "subdivide");
    MeshP m = Mesh::Primitives::Cube();
    MeshImpl& s = impl(m);
    VP v(new Proxy<VertexImpl>(m.get(), &s.vert[5]));
    VP none(new Proxy<VertexImpl>(m.get(), 0));
    FP f(new Proxy<FaceImpl>(m.get(), &s.face[3]));
    m->_vpl().push_back(v);
    m->_vpl().push_back(none);
    m->_fpl().push_back(f);
    const vcg::Point3d p = s.vert[5].P();
    const VertexImpl* oldStorage = &s.vert[0];

    std::vector<VertexImpl**> list = m->_vpl().getUpdateList();
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(&s.vert[5], *list[0]);
    EXPECT_EQ(nullptr, *list[1]);

    if (smooth)
      m->smoothSubdivide(2);
    else
      m->subdivide(2);
    ASSERT_NE(oldStorage, &s.vert[0]) << "the storage did not move; the case proves nothing";
    EXPECT_EQ(&s.vert[5], v->_element());
    EXPECT_EQ(p, v->_element()->P());
    EXPECT_EQ(&s.face[3], f->_element());
    EXPECT_FALSE(none->isValid());

    m.reset();
    EXPECT_FALSE(v->isValid());
    EXPECT_FALSE(f->isValid());
  }
}
