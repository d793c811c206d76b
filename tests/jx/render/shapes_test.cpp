// The shape set, recorded call by call on its way to the GL.
#include "jx/render/shapes.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jx/math/vec3.h"
#include "jx/render/gl_recorder.h"
#include "jx/render/glrenderer.h"
#include "jx/render/render_support.h"

namespace {

using jx::GLRenderer;
using jx::Vec3;
using jxtest::GLRecorder;
using jxtest::RecordedPrimitive;
using jxtest::RecordedVertex;
// A drawing call without arguments: plain shape functions fit as they are, the others are wrapped
// in a lambda that fixes their sizes.
typedef std::function<void()> Draw;
// Recorded calls still reach the GL, so these tests need the live context and target of the render
// fixture.
typedef jxtest::RenderTest ShapeTest;

// The recorder lives just as long as this call, so nothing drawn before or after gets in. The
// primitives are copied out before it is destroyed.
std::vector<RecordedPrimitive> record(const Draw& draw) {
  GLRecorder r;
  draw();
  return r.primitives;
}

// Joins the vertices of all primitives in drawing order. The borders between primitives are lost,
// so callers find faces again by counting corners.
std::vector<RecordedVertex> flat(const std::vector<RecordedPrimitive>& ps) {
  std::vector<RecordedVertex> out;
  for (const RecordedPrimitive& p : ps) out.insert(out.end(), p.vertices.begin(), p.vertices.end());
  return out;
}

// Points into the vertices of the primitive it was made from, so it must not outlive that
// primitive or a change to its vertex list.
struct Tri {
  const RecordedVertex *a, *b, *c;
};

// The triangles a filled primitive stands for, wound as the GL winds them.
std::vector<Tri> triangles(const RecordedPrimitive& p) {
  const std::vector<RecordedVertex>& v = p.vertices;
  const size_t n = v.size();
  std::vector<Tri> t;
  switch (p.mode) {
    case GL_TRIANGLES:
      // Left-over vertices that make no full triangle are dropped. Writing i + 2 < n instead of i
      // < n - 2 matters: with n below 2 the unsigned difference would wrap to a huge number.
      for (size_t i = 0; i + 2 < n; i += 3) t.push_back({&v[i], &v[i + 1], &v[i + 2]});
      break;
    case GL_QUADS:
      for (size_t i = 0; i + 3 < n; i += 4) {
        t.push_back({&v[i], &v[i + 1], &v[i + 2]});
        t.push_back({&v[i], &v[i + 2], &v[i + 3]});
      }
      break;
    case GL_POLYGON:
    case GL_TRIANGLE_FAN:
      // Both modes split into triangles around vertex 0, so n corners give n - 2 of them: a
      // pentagon gives (0,1,2), (0,2,3) and (0,3,4).
      for (size_t i = 1; i + 1 < n; ++i) t.push_back({&v[0], &v[i], &v[i + 1]});
      break;
    case GL_QUAD_STRIP:  // quad i is 2i, 2i + 1, 2i + 3, 2i + 2
      // Each quad shares two vertices with the one before, hence the step of 2: ten vertices give
      // four quads, starting at 0, 2, 4 and 6.
      for (size_t i = 0; i + 3 < n; i += 2) {
        t.push_back({&v[i], &v[i + 1], &v[i + 3]});
        t.push_back({&v[i], &v[i + 3], &v[i + 2]});
      }
      break;
    default:
      ADD_FAILURE() << "not a filled primitive: " << p.mode;
  }
  return t;
}

// Points to the side from which the corners run counter-clockwise. Its length is twice the
// triangle's area, so a collapsed triangle gives a zero vector.
Vec3 faceCross(const Tri& t) { return jx::cross(t.b->position - t.a->position, t.c->position - t.a->position); }

// Bounds the distance between the two points, not each coordinate by itself.
void expectNear(const Vec3& want, const Vec3& got, double tol = 1e-9) {
  EXPECT_NEAR(0, jx::distance(want, got), tol) << got << " against " << want;
}

// Sizes of the polyhedra, from their edge lengths.
const double PHI = (1 + std::sqrt(5.0)) / 2;
// The edge of a regular tetrahedron whose corners lie at distance 1 from the centre, about 1.633;
// the volume below is then about 0.513.
const double TET_EDGE = std::sqrt(8.0 / 3);
const double TET_VOLUME = std::pow(TET_EDGE, 3) / (6 * std::sqrt(2.0));
// Also for corners at distance 1: 1 / sin(72 degrees), about 1.051.
const double ICOS_EDGE = 1 / std::sin(2 * M_PI / 5);
const double ICOS_VOLUME = 5.0 / 12 * (3 + std::sqrt(5.0)) * std::pow(ICOS_EDGE, 3);
// Here the edge is 2 / PHI, about 1.236, which puts the corners at distance sqrt(3), not 1.
const double DODEC_VOLUME = (15 + 7 * std::sqrt(5.0)) / 4 * std::pow(2 / PHI, 3);
const double HEXAGON = 3 * std::sqrt(3.0) / 2 * 0.25;  // of circumradius 0.5

TEST_F(ShapeTest, WirePolyhedraTraceTheSolidsFaces) {
  struct Case {
    const char* name;
    Draw wire, solid;
    // loops and perLoop describe the wire form's primitives, perFace the corners of a face. They
    // differ where one loop runs through all faces: the octahedron's single loop of 24 vertices is
    // 8 faces of 3.
    size_t loops, perLoop, perFace;
    std::vector<int> order;  // the wire's face k is the solid's face order[k]; empty: the same
  } cases[] = {
      {"octahedron", jx::glutWireOctahedron, jx::glutSolidOctahedron, 1, 24, 3, {}},
      {"tetrahedron", jx::glutWireTetrahedron, jx::glutSolidTetrahedron, 1, 12, 3, {0, 1, 3, 2}},
      {"cube", [] { GLRenderer::glutWireCube(2); }, [] { GLRenderer::glutSolidCube(2); }, 6, 4, 4, {}},
      {"dodecahedron", jx::glutWireDodecahedron, jx::glutSolidDodecahedron, 12, 5, 5, {}},
      {"icosahedron", jx::glutWireIcosahedron, jx::glutSolidIcosahedron, 20, 3, 3, {}},
      {"rhombic dodecahedron", jx::glutWireRhombicDodecahedron, jx::glutSolidRhombicDodecahedron, 12, 4, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RecordedPrimitive> wire = record(c.wire);
    ASSERT_EQ(c.loops, wire.size());
    for (const RecordedPrimitive& p : wire) {
      EXPECT_EQ(GLenum(GL_LINE_LOOP), p.mode);
      EXPECT_EQ(c.perLoop, p.vertices.size());
    }
    // Face by face the same corners with the same normals in the same order.
    const std::vector<RecordedVertex> w = flat(wire), s = flat(record(c.solid));
    // Must hold before the loop, which uses indices worked out from the wire form to read the
    // solid's vertices.
    ASSERT_EQ(s.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      const size_t face = i / c.perFace, corner = i % c.perFace;
      // For the tetrahedron, wire vertex 7 is corner 1 of face 2; order[2] is 3, so it is compared
      // with solid vertex 3 * 3 + 1 = 10.
      const size_t j = (c.order.empty() ? face : c.order[face]) * c.perFace + corner;
      EXPECT_EQ(s[j].position, w[i].position) << i;
      EXPECT_EQ(s[j].normal, w[i].normal) << i;
    }
  }
}

// A point to 1e-9, so that corners computed twice compare equal.
typedef std::array<long long, 3> Key;
// 0.5 becomes 500000000. Rounding to whole numbers removes errors around 1e-16 and makes 0.0 and
// -0.0 the same, which an ordered set of raw doubles would not do for the errors.
Key key(const Vec3& p) {
  Key k;
  for (int i = 0; i < 3; ++i) k[i] = std::llround(p[i] * 1e9);
  return k;
}
// Edges without direction, the smaller end first, so an edge shared by two faces is held once
// however each face runs along it.
typedef std::set<std::pair<Key, Key> > Edges;

void addEdge(Edges& edges, const RecordedVertex& a, const RecordedVertex& b) {
  const Key p = key(a.position), q = key(b.position);
  // Ends that round to the same point make no edge; faces that collapse to a point on one side
  // would otherwise add false ones.
  if (p != q) edges.insert(p < q ? std::make_pair(p, q) : std::make_pair(q, p));
}

// The edges of the faces a filled primitive draws (not the diagonals the GL
// may split them by).
Edges faceEdges(const std::vector<RecordedPrimitive>& ps) {
  Edges e;
  for (const RecordedPrimitive& p : ps) {
    const std::vector<RecordedVertex>& v = p.vertices;
    const size_t n = v.size();
    // Adds the outline of one face from its corner indices, in order around the face; the modulo
    // joins the last corner to the first.
    auto cycle = [&](std::initializer_list<size_t> corners) {
      const std::vector<size_t> c(corners);
      for (size_t k = 0; k < c.size(); ++k) addEdge(e, v[c[k]], v[c[(k + 1) % c.size()]]);
    };
    switch (p.mode) {
      case GL_TRIANGLES:
        for (size_t i = 0; i + 2 < n; i += 3) cycle({i, i + 1, i + 2});
        break;
      case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) cycle({i, i + 1, i + 2, i + 3});
        break;
      case GL_QUAD_STRIP:
        // Strip vertices lie in pairs across the strip, so the outline runs 0, 1, 3, 2. Taken as
        // 0, 1, 2, 3 it would add the diagonals 1-2 and 3-0 and miss the sides 1-3 and 2-0.
        for (size_t i = 0; i + 3 < n; i += 2) cycle({i, i + 1, i + 3, i + 2});
        break;
      case GL_TRIANGLE_FAN:
        // Each fan triangle counts as a face of its own, so the spokes from vertex 0 are edges as
        // well. A polygon, below, is a single face and gives its outline alone.
        for (size_t i = 1; i + 1 < n; ++i) cycle({0, i, i + 1});
        break;
      case GL_POLYGON:
        for (size_t i = 0; i < n; ++i) addEdge(e, v[i], v[(i + 1) % n]);
        break;
      default:
        ADD_FAILURE() << "not a filled primitive: " << p.mode;
    }
  }
  return e;
}

// The segments lines draw, those of zero length left out.
Edges drawnSegments(const std::vector<RecordedPrimitive>& ps) {
  Edges e;
  for (const RecordedPrimitive& p : ps) {
    const std::vector<RecordedVertex>& v = p.vertices;
    const size_t n = v.size();
    switch (p.mode) {
      case GL_LINE_LOOP:
        // The closing segment counts too. Where one loop runs through several faces, so do the
        // segments leading from face to face, and each must fall on a real edge or have no length.
        for (size_t i = 0; i < n; ++i) addEdge(e, v[i], v[(i + 1) % n]);
        break;
      case GL_LINE_STRIP:
        // A strip is not closed, so n vertices give n - 1 segments.
        for (size_t i = 0; i + 1 < n; ++i) addEdge(e, v[i], v[i + 1]);
        break;
      case GL_LINES:
        for (size_t i = 0; i + 1 < n; i += 2) addEdge(e, v[i], v[i + 1]);
        break;
      default:
        ADD_FAILURE() << "not a line primitive: " << p.mode;
    }
  }
  return e;
}

// Each wire form draws every edge of its solid's faces, and nothing else;
// the sphere's solid and sky forms have the faces its wire form outlines.
TEST_F(ShapeTest, WireFormsDrawEveryEdgeOfTheSolid) {
  double offset[3] = {0.5, -0.25, 1};
  const jx::Vec3 grey(0.5, 0.5, 0.5);
  struct Case {
    const char* name;
    Draw wire, solid;
    // How many different edges the solid has. The level 1 sponge is four tetrahedra that share no
    // edge, 4 * 6 = 24; the torus has 48 edges around the tube and 48 along the ring.
    size_t edges;
  } cases[] = {
      {"tetrahedron", jx::glutWireTetrahedron, jx::glutSolidTetrahedron, 6},
      {"octahedron", jx::glutWireOctahedron, jx::glutSolidOctahedron, 12},
      {"cube", [] { GLRenderer::glutWireCube(2); }, [] { GLRenderer::glutSolidCube(2); }, 12},
      {"dodecahedron", jx::glutWireDodecahedron, jx::glutSolidDodecahedron, 30},
      {"icosahedron", jx::glutWireIcosahedron, jx::glutSolidIcosahedron, 30},
      {"rhombic dodecahedron", jx::glutWireRhombicDodecahedron, jx::glutSolidRhombicDodecahedron, 24},
      {"sponge", [&] { jx::glutWireSierpinskiSponge(1, offset, 1); },
       [&] { jx::glutSolidSierpinskiSponge(1, offset, 1); }, 24},
      {"torus", [] { jx::glutWireTorus(0.25, 1, 6, 8); }, [] { jx::glutSolidTorus(0.25, 1, 6, 8); }, 2 * 6 * 8},
      // Rings at 3 latitudes plus 6 meridians of 4 segments.
      {"sphere", [] { GLRenderer::glutWireSphere(1, 6, 4); }, [] { GLRenderer::glutSolidSphere(1, 6, 4); }, 18 + 24},
      {"sky", [] { GLRenderer::glutWireSphere(20, 16, 12); },
       [&] {
         // Its own rotation is left out: the recorder sees the sphere's
         // vertices as sent.
         GLRenderer::renderSkySphere(20, 16, 12, grey, grey, grey);
       },
       16 * 11 + 16 * 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing sets ignores how often and in which direction a line is drawn, so wire forms are
    // free to go over an edge twice.
    const Edges solid = faceEdges(record(c.solid)), wire = drawnSegments(record(c.wire));
    EXPECT_EQ(c.edges, solid.size());
    // Counting both ways tells a missing line from one too many, and the count of solid edges
    // above keeps two empty sets from passing as equal.
    size_t missing = 0, extra = 0;
    for (const auto& e : solid) missing += !wire.count(e);
    for (const auto& e : wire) extra += !solid.count(e);
    EXPECT_EQ(0u, missing);
    EXPECT_EQ(0u, extra);
  }
}

TEST_F(ShapeTest, SolidPolyhedraBatchesAndNormals) {
  struct Case {
    const char* name;
    Draw draw;
    GLenum mode;
    size_t batches, perBatch;
    double normalLength;  // 0: unit, except where the case says
  } cases[] = {
      {"cube", [] { GLRenderer::glutSolidCube(2); }, GL_QUADS, 1, 24, 1},
      {"octahedron", jx::glutSolidOctahedron, GL_TRIANGLES, 1, 24, 1},
      {"tetrahedron", jx::glutSolidTetrahedron, GL_TRIANGLES, 1, 12, 1},
      {"icosahedron", jx::glutSolidIcosahedron, GL_TRIANGLES, 1, 60, 0.9574541383},
      {"dodecahedron", jx::glutSolidDodecahedron, GL_POLYGON, 12, 5, 1},
      {"rhombic dodecahedron", jx::glutSolidRhombicDodecahedron, GL_QUADS, 1, 48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RecordedPrimitive> ps = record(c.draw);
    ASSERT_EQ(c.batches, ps.size());
    std::map<double, int> lengths;  // normal length (to 1e-6) -> faces
    for (const RecordedPrimitive& p : ps) {
      EXPECT_EQ(c.mode, p.mode);
      // Stops here on a wrong count, as the steps of perFace below assume whole faces.
      ASSERT_EQ(c.perBatch, p.vertices.size());
      for (const Tri& t : triangles(p)) {
        // One normal per face, at right angles to it.
        EXPECT_EQ(t.a->normal, t.b->normal);
        EXPECT_EQ(t.a->normal, t.c->normal);
        // The cross product of parallel vectors is zero, so this checks the direction of the line
        // but not its sign. SolidsAreClosedAndFaceOutward checks that normals and winding agree.
        EXPECT_NEAR(0, jx::length(jx::cross(faceCross(t).normalised(), t.a->normal)), 1e-9);
      }
      // A polygon is one face however many corners it has, so the step is its full size.
      const size_t perFace = c.mode == GL_TRIANGLES ? 3 : c.mode == GL_QUADS ? 4 : p.vertices.size();
      // The first corner speaks for the whole face, since the loop above compared the normals of
      // the others with it. Rounding to 1e-6 puts nearly equal lengths under one key.
      for (size_t i = 0; i < p.vertices.size(); i += perFace)
        ++lengths[std::round(jx::length(p.vertices[i].normal) * 1e6) / 1e6];
    }
    // One key in the map means all faces have normals of the same length; for the icosahedron that
    // length is not 1.
    if (c.normalLength > 0) {
      ASSERT_EQ(1u, lengths.size());
      EXPECT_NEAR(c.normalLength, lengths.begin()->first, 1e-6);
    } else {
      // Eight slanted faces with half-length normals, four upright ones.
      EXPECT_EQ((std::map<double, int>{{0.707107, 8}, {1.0, 4}}), lengths);
    }
  }
}

TEST_F(ShapeTest, SolidsAreClosedAndFaceOutward) {
  double offset[3] = {0.5, -0.25, 1};
  struct Case {
    const char* name;
    Draw draw;
    // The exact volume of the flat-sided shape drawn: the cone with six slices has a hexagon for a
    // base, so 0.6495 * 2 / 3 = 0.433. The level 1 sponge has four tetrahedra of half the edge,
    // each an eighth of the volume, so half in total.
    double volume;  // NaN: not checked
  } cases[] = {
      {"cube", [] { GLRenderer::glutSolidCube(2); }, 8},
      {"octahedron", jx::glutSolidOctahedron, 4.0 / 3},
      {"tetrahedron", jx::glutSolidTetrahedron, TET_VOLUME},
      {"icosahedron", jx::glutSolidIcosahedron, ICOS_VOLUME},
      {"dodecahedron", jx::glutSolidDodecahedron, DODEC_VOLUME},
      {"rhombic dodecahedron", jx::glutSolidRhombicDodecahedron, 2},
      {"cone", [] { GLRenderer::glutSolidCone(0.5, 2, 6, 3); }, HEXAGON * 2 / 3},
      {"cone without stacks", [] { GLRenderer::glutSolidCone(0.5, 2, 6, 0); }, HEXAGON * 2 / 3},
      {"cylinder", [] { GLRenderer::glutSolidCylinder(0.5, 2, 6, 3); }, HEXAGON * 2},
      {"sphere", [] { GLRenderer::glutSolidSphere(1, 12, 8); }, NAN},
      {"torus", [] { jx::glutSolidTorus(0.25, 1, 6, 8); }, NAN},
      {"sponge", [&] { jx::glutSolidSierpinskiSponge(1, offset, 1); }, TET_VOLUME / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double volume = 0;
    for (const RecordedPrimitive& p : record(c.draw))
      for (const Tri& t : triangles(p)) {
        // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
        // surface wound outward the sum is the volume inside, wherever the origin lies: the cube's
        // 12 triangles give 2/3 each, 8 in all. A hole or a flipped face changes the sum.
        volume += jx::dot(t.a->position, jx::cross(t.b->position, t.c->position)) / 6;
        const Vec3 n = faceCross(t);
        // Triangles collapsed to a line or a point have no direction to compare.
        if (jx::length(n) > 1e-9) {
          // The three corner normals are added so that the test also fits round shapes, where each
          // corner has its own and none need match the flat triangle exactly.
          EXPECT_GT(jx::dot(n, t.a->normal + t.b->normal + t.c->normal), 0) << t.a->position;
        }
      }
    // The sphere and torus have no volume listed; for them just the winding is checked.
    if (!std::isnan(c.volume)) {
      EXPECT_NEAR(c.volume, volume, 1e-9);
    }
  }
}

TEST_F(ShapeTest, PolyhedronVerticesAndTables) {
  struct Case {
    const char* name;
    Draw draw;
    // The distance of every corner from the origin; the edge lengths and volumes defined at the
    // top depend on it.
    double radius;
  } cases[] = {
      {"dodecahedron", jx::glutWireDodecahedron, std::sqrt(3.0)},
      {"octahedron", jx::glutWireOctahedron, 1},
      {"tetrahedron", jx::glutWireTetrahedron, 1},
      {"icosahedron", jx::glutWireIcosahedron, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const RecordedVertex& v : flat(record(c.draw))) EXPECT_NEAR(c.radius, jx::length(v.position), 1e-12);
  }
  // The octahedron's corners are on the axes.
  for (const RecordedVertex& v : flat(record(jx::glutWireOctahedron)))
    EXPECT_EQ(1.0, std::fabs(v.position[0]) + std::fabs(v.position[1]) + std::fabs(v.position[2]));

  // Face i of the tetrahedron leaves out vertex i and faces away from it;
  // every edge of the tetrahedron and the icosahedron has the same length.
  const std::vector<RecordedPrimitive> tet = record(jx::glutSolidTetrahedron);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Vertex i is the one face i leaves out. It lies at distance 1, so its negative is already the
    // unit outward normal.
    const Vec3 opposite(jx::tet_r[i][0], jx::tet_r[i][1], jx::tet_r[i][2]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NE(i, jx::tet_i[i][k]);
      // The next corner of the same face; after k = 2 it wraps to corner 0, so all three sides are
      // measured.
      const int j = jx::tet_i[i][(k + 1) % 3];
      const double* p = jx::tet_r[jx::tet_i[i][k]];
      EXPECT_NEAR(TET_EDGE, jx::distance(Vec3(p[0], p[1], p[2]), Vec3(jx::tet_r[j][0], jx::tet_r[j][1], jx::tet_r[j][2])),
                  1e-12);
      // The solid form sends its faces in table order in one batch, so corner k of face i is
      // vertex 3 * i + k: corner 1 of face 2 is vertex 7.
      expectNear(-opposite, tet[0].vertices[3 * i + k].normal, 1e-15);
    }
  }
  for (int f = 0; f < 20; ++f)
    for (int k = 0; k < 3; ++k) {
      // icos_v holds the corner numbers of each face, icos_r the positions they refer to.
      const double* p = jx::icos_r[jx::icos_v[f][k]];
      const double* q = jx::icos_r[jx::icos_v[f][(k + 1) % 3]];
      EXPECT_NEAR(ICOS_EDGE, jx::distance(Vec3(p[0], p[1], p[2]), Vec3(q[0], q[1], q[2])), 1e-12) << f;
    }
  // The rhombic dodecahedron: six four-valent corners at distance 1, eight
  // three-valent ones at sqrt(3) / 2.
  std::map<int, int> valence;
  // Counts the faces that meet at each corner. The 12 faces with 4 corners give 48 uses, which is
  // 6 * 4 + 8 * 3.
  for (const auto& face : jx::rdod_v)
    for (int k : face) ++valence[k];
  for (int k = 0; k < 14; ++k) {
    const double* p = jx::rdod_r[k];
    const double r = jx::length(Vec3(p[0], p[1], p[2]));
    // The valence picks the expected distance: 1 where four faces meet, otherwise about 0.866.
    EXPECT_NEAR(valence[k] == 4 ? 1 : std::sqrt(3.0) / 2, r, 1e-12) << k;
  }
}

TEST_F(ShapeTest, WireSphereLatitudesAndMeridians) {
  const std::vector<RecordedPrimitive> ps = record([] { GLRenderer::glutWireSphere(2, 6, 4); });
  // Four stacks have three rings between the poles, which come first, and then one meridian for
  // each of the six slices.
  ASSERT_EQ(3u + 6u, ps.size());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RecordedPrimitive& ring = ps[i];
    EXPECT_EQ(GLenum(GL_LINE_LOOP), ring.mode);
    ASSERT_EQ(6u, ring.vertices.size());
    // Ring i lies (i + 1) quarters of the way from the +z pole to the -z pole: z is 0.707, 0 and
    // -0.707 on the unit sphere, doubled below for radius 2.
    const double z = std::cos(M_PI * (i + 1) / 4);
    for (const RecordedVertex& v : ring.vertices) {
      EXPECT_NEAR(2, jx::length(v.position), 1e-12);
      EXPECT_NEAR(2 * z, v.position[2], 1e-12);
      // About 1.225 on the upper and lower rings and 1 at the equator alone.
      EXPECT_NEAR(std::sqrt(1 + z * z), jx::length(v.normal), 1e-12);  // not unit
    }
    EXPECT_LT(ring.vertices[1].position[1], 0);  // clockwise seen from +z
  }
  for (int i = 3; i < 9; ++i) {
    const RecordedPrimitive& meridian = ps[i];
    EXPECT_EQ(GLenum(GL_LINE_STRIP), meridian.mode);
    // Four segments need five points, both poles included.
    ASSERT_EQ(5u, meridian.vertices.size());
    expectNear(Vec3(0, 0, 2), meridian.vertices.front().position);
    expectNear(Vec3(0, 0, -2), meridian.vertices.back().position);
    // Half of a position at radius 2 is the unit vector outward, so the meridians, unlike the
    // rings, have unit normals.
    for (const RecordedVertex& v : meridian.vertices) expectNear(v.position * 0.5, v.normal, 1e-12);
  }
}

TEST_F(ShapeTest, ConeAndCylinderPrimitivesByStacks) {
  typedef std::vector<std::pair<GLenum, size_t> > Shape;
  const GLenum FAN = GL_TRIANGLE_FAN, STRIP = GL_QUAD_STRIP, LOOP = GL_LINE_LOOP;
  struct Case {
    const char* name;
    Draw draw;
    Shape shape;
  } cases[] = {
      {"solid cone, 0 stacks", [] { GLRenderer::glutSolidCone(1, 2, 4, 0); }, {{FAN, 6}, {GL_TRIANGLES, 12}}},
      {"solid cone, 1 stack", [] { GLRenderer::glutSolidCone(1, 2, 4, 1); }, {{FAN, 6}, {GL_TRIANGLES, 12}}},
      {"solid cone, 3 stacks", [] { GLRenderer::glutSolidCone(1, 2, 4, 3); },
       {{FAN, 6}, {STRIP, 10}, {STRIP, 10}, {GL_TRIANGLES, 12}}},
      {"wire cone, 0 stacks", [] { GLRenderer::glutWireCone(1, 2, 4, 0); }, {{GL_LINES, 8}}},
      {"wire cone, 2 stacks", [] { GLRenderer::glutWireCone(1, 2, 4, 2); }, {{LOOP, 4}, {LOOP, 4}, {GL_LINES, 8}}},
      {"solid cylinder, 0 stacks", [] { GLRenderer::glutSolidCylinder(1, 2, 4, 0); }, {{FAN, 6}, {FAN, 6}}},
      {"solid cylinder, 2 stacks", [] { GLRenderer::glutSolidCylinder(1, 2, 4, 2); },
       {{FAN, 6}, {FAN, 6}, {STRIP, 10}, {STRIP, 10}}},
      {"wire cylinder, 0 stacks", [] { GLRenderer::glutWireCylinder(1, 2, 4, 0); }, {{LOOP, 4}, {GL_LINES, 8}}},
      {"wire cylinder, 2 stacks", [] { GLRenderer::glutWireCylinder(1, 2, 4, 2); },
       {{LOOP, 4}, {LOOP, 4}, {LOOP, 4}, {GL_LINES, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape got;
    for (const RecordedPrimitive& p : record(c.draw)) got.push_back(std::make_pair(p.mode, p.vertices.size()));
    // Compares the whole list, so a change in the order of caps, stacks and top fails as well as a
    // change in their number.
    EXPECT_EQ(c.shape, got);
  }

  // Without stacks the cone's top triangles stand on the base ring.
  const std::vector<RecordedPrimitive> cone = record([] { GLRenderer::glutSolidCone(1, 2, 4, 0); });
  ASSERT_EQ(2u, cone.size());
  // The middle vertex of each triangle is the apex at height 2; the other two lie on the base at
  // 0.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(i % 3 == 1 ? 2.0 : 0.0, cone[1].vertices[i].position[2]) << i;
  // The side normals are unit and at right angles to the slant.
  for (size_t i = 0; i < 12; i += 3) {
    // The first vertex of each triangle is on the rim, so the apex (0, 0, 2) minus its position
    // runs along the slant.
    const RecordedVertex& rim = cone[1].vertices[i];
    EXPECT_NEAR(1, jx::length(rim.normal), 1e-12);
    EXPECT_NEAR(0, jx::dot(rim.normal, Vec3(0, 0, 2) - rim.position), 1e-12);
  }
  // The wire cylinder's rings: the last one at the full height.
  const double heights[][3] = {{2, NAN, NAN}, {0, 1, 2}};
  // Takes 0 and 2 stacks, which stacks / 2 turns into rows 0 and 1 of heights. Without stacks
  // there is one ring, so the NANs in row 0 are never read.
  for (int stacks = 0; stacks <= 2; stacks += 2) {
    const std::vector<RecordedPrimitive> cyl = record([&] { GLRenderer::glutWireCylinder(1, 2, 4, stacks); });
    for (int i = 0; i <= stacks; ++i)
      for (const RecordedVertex& v : cyl[i].vertices) EXPECT_EQ(heights[stacks / 2][i], v.position[2]);
  }
}

TEST_F(ShapeTest, ToriGrids) {
  // Every vertex 0.25 from the centre circle of radius 1, its normal
  // pointing away from the circle.
  auto onTube = [](const RecordedVertex& v) {
    const Vec3 p = v.position;
    // The nearest point of the centre circle: z dropped and the rest scaled to length 1. For the
    // vertex (1.25, 0, 0) it is (1, 0, 0), and the offset of 0.25 times 4 gives the unit normal
    // (1, 0, 0).
    const Vec3 centre = Vec3(p[0], p[1], 0).normalised();
    EXPECT_NEAR(0.25, jx::distance(p, centre), 1e-12);
    expectNear((p - centre) * 4, v.normal, 1e-12);
  };
  const std::vector<RecordedPrimitive> wire = record([] { jx::glutWireTorus(0.25, 1, 6, 8); });
  ASSERT_EQ(6u + 8u, wire.size());
  for (size_t i = 0; i < wire.size(); ++i) {
    EXPECT_EQ(GLenum(GL_LINE_LOOP), wire[i].mode);
    // The first six loops follow the ring, one for each side of the tube, with 8 vertices each;
    // the other eight go around the tube with 6.
    EXPECT_EQ(i < 6 ? 8u : 6u, wire[i].vertices.size());
    for (const RecordedVertex& v : wire[i].vertices) onTube(v);
  }
  const std::vector<RecordedPrimitive> solid = record([] { jx::glutSolidTorus(0.25, 1, 6, 8); });
  ASSERT_EQ(1u, solid.size());
  EXPECT_EQ(GLenum(GL_QUADS), solid[0].mode);
  // One quad for each of the 6 * 8 cells, with no vertices shared between them.
  EXPECT_EQ(6u * 8u * 4u, solid[0].vertices.size());
  for (const RecordedVertex& v : solid[0].vertices) onTube(v);

  // Fewer than one side or ring count as one.
  for (int n : {0, -3}) {
    SCOPED_TRACE(n);
    const std::vector<RecordedPrimitive> w = record([&] { jx::glutWireTorus(0.25, 1, n, n); });
    // One loop in each direction; the first has shrunk to a single vertex.
    ASSERT_EQ(2u, w.size());
    EXPECT_EQ(1u, w[0].vertices.size());
    const std::vector<RecordedPrimitive> s = record([&] { jx::glutSolidTorus(0.25, 1, n, n); });
    ASSERT_EQ(1u, s.size());
    // A single quad.
    EXPECT_EQ(4u, s[0].vertices.size());
  }
}

TEST_F(ShapeTest, SpongeLevels) {
  double offset[3] = {0.5, -0.25, 1};
  const Vec3 o(offset[0], offset[1], offset[2]);

  // Level 0: the tetrahedron of the table, scaled and moved.
  const std::vector<RecordedPrimitive> one = record([&] { jx::glutSolidSierpinskiSponge(0, offset, 2); });
  ASSERT_EQ(1u, one.size());
  const std::vector<RecordedPrimitive> tet = record(jx::glutSolidTetrahedron);
  ASSERT_EQ(tet[0].vertices.size(), one[0].vertices.size());
  for (size_t i = 0; i < tet[0].vertices.size(); ++i) {
    // The offset is added after scaling, so it is not itself scaled by 2.
    expectNear(o + tet[0].vertices[i].position * 2, one[0].vertices[i].position);
    // Scaling evenly and moving leave directions alone, so the normals must be the table's, bit
    // for bit.
    EXPECT_EQ(tet[0].vertices[i].normal, one[0].vertices[i].normal);
  }

  // Level 2: sixteen tetrahedra of a quarter of the scale; the outer
  // corners are among theirs.
  const std::vector<RecordedPrimitive> solid = record([&] { jx::glutSolidSierpinskiSponge(2, offset, 2); });
  // Each level replaces a tetrahedron with four of half its size: 4 * 4 = 16 at level 2, each with
  // a quarter of the full edge.
  ASSERT_EQ(16u, solid.size());
  std::vector<Vec3> corners;
  for (const RecordedPrimitive& p : solid) {
    EXPECT_EQ(GLenum(GL_TRIANGLES), p.mode);
    ASSERT_EQ(12u, p.vertices.size());
    for (size_t i = 0; i < 12; ++i) {
      // The second index is the next corner of the same triangle: for i = 5 it is 5 - 2 + 0 = 3,
      // back to the triangle's first corner.
      EXPECT_NEAR(TET_EDGE * 2 / 4, jx::distance(p.vertices[i].position, p.vertices[i - i % 3 + (i + 1) % 3].position),
                  1e-12);
      corners.push_back(p.vertices[i].position);
    }
  }
  for (int k = 0; k < 4; ++k) {
    // A corner of the level 0 tetrahedron at this scale. Finding all four shows that the small
    // ones reach out to the full size.
    const Vec3 corner = o + Vec3(jx::tet_r[k][0], jx::tet_r[k][1], jx::tet_r[k][2]) * 2;
    bool found = false;
    for (const Vec3& c : corners) found = found || jx::distance(c, corner) < 1e-12;
    EXPECT_TRUE(found) << corner;
  }
  EXPECT_EQ(Vec3(0.5, -0.25, 1), Vec3(offset[0], offset[1], offset[2]));  // the caller's offset is kept

  const std::vector<RecordedPrimitive> wire = record([&] { jx::glutWireSierpinskiSponge(2, offset, 2); });
  // Sixteen tetrahedra with one loop for each of their four faces.
  EXPECT_EQ(64u, wire.size());
  for (const RecordedPrimitive& p : wire) EXPECT_EQ(GLenum(GL_LINE_LOOP), p.mode);

  // A negative level draws nothing at all, rather than being taken as 0.
  EXPECT_TRUE(record([&] { jx::glutSolidSierpinskiSponge(-1, offset, 2); }).empty());
  EXPECT_TRUE(record([&] { jx::glutWireSierpinskiSponge(-1, offset, 2); }).empty());
}

TEST_F(ShapeTest, ShapesLeaveTheStateAsFound) {
  double offset[3] = {0, 0, 0};
  struct Case {
    const char* name;
    Draw draw;
    // How many matrix pushes the shape makes; the same number of pops is expected. Of these shapes
    // just the tori use the matrix stack.
    int pushes;
  } cases[] = {
      {"wire cube", [] { GLRenderer::glutWireCube(1); }, 0},
      {"solid cube", [] { GLRenderer::glutSolidCube(1); }, 0},
      {"wire sphere", [] { GLRenderer::glutWireSphere(1, 8, 6); }, 0},
      {"solid cone", [] { GLRenderer::glutSolidCone(1, 1, 8, 3); }, 0},
      {"wire cone", [] { GLRenderer::glutWireCone(1, 1, 8, 3); }, 0},
      {"solid cylinder", [] { GLRenderer::glutSolidCylinder(1, 1, 8, 3); }, 0},
      {"wire cylinder", [] { GLRenderer::glutWireCylinder(1, 1, 8, 3); }, 0},
      {"wire torus", [] { jx::glutWireTorus(0.2, 1, 6, 8); }, 1},
      {"solid torus", [] { jx::glutSolidTorus(0.2, 1, 6, 8); }, 1},
      {"wire dodecahedron", jx::glutWireDodecahedron, 0},
      {"solid dodecahedron", jx::glutSolidDodecahedron, 0},
      {"wire octahedron", jx::glutWireOctahedron, 0},
      {"solid octahedron", jx::glutSolidOctahedron, 0},
      {"wire tetrahedron", jx::glutWireTetrahedron, 0},
      {"solid tetrahedron", jx::glutSolidTetrahedron, 0},
      {"wire icosahedron", jx::glutWireIcosahedron, 0},
      {"solid icosahedron", jx::glutSolidIcosahedron, 0},
      {"wire rhombic dodecahedron", jx::glutWireRhombicDodecahedron, 0},
      {"solid rhombic dodecahedron", jx::glutSolidRhombicDodecahedron, 0},
      {"wire sponge", [&] { jx::glutWireSierpinskiSponge(1, offset, 1); }, 0},
      {"solid sponge", [&] { jx::glutSolidSierpinskiSponge(1, offset, 1); }, 0},
  };
  // SetUp leaves lighting off and the colour white, so other values are set here to make a shape
  // that resets them show up. They are set once, before the loop: a shape that changes them also
  // fails the cases after it.
  glEnable(GL_LIGHTING);
  glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GLint modelview = 0, projection = 0;
    // Read anew for each case, so that one shape's unbalanced stack is not blamed on the next.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    // Built here and not through record(), which returns the primitives alone: this test also
    // needs the counts of pushes, pops and stray vertices.
    GLRecorder r;
    c.draw();
    EXPECT_EQ(c.pushes, r.pushes);
    EXPECT_EQ(c.pushes, r.pops);
    // A vertex sent outside begin and end belongs to no primitive, so the other tests would not
    // see it.
    EXPECT_EQ(0, r.stray);
    EXPECT_FALSE(r.primitives.empty());
    // Reading the error also clears it, so each case answers for its own.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // Checks the GL's own stack, where the counts above only see calls that went through the
    // wrapped push and pop.
    EXPECT_EQ(modelview, depth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(projection, depth);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(0.25f, colour[0]);
    EXPECT_FLOAT_EQ(0.5f, colour[1]);
    EXPECT_FLOAT_EQ(0.75f, colour[2]);
    EXPECT_FLOAT_EQ(0.5f, colour[3]);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The fixture does not touch these two, which the GL starts with switched off, so finding one
    // on means that a shape left it so.
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  }
}

}  // namespace
