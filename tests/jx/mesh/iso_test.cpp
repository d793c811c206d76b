#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include "jx/gc/tube_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

using jx::Mesh;
using jx::MeshImpl;
using jx::VertexImpl;
using jxtest::coincidentVertices;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;

double area(const jx::FaceImpl& f) {
  return jxtest::length((f.cV(1)->cP() - f.cV(0)->cP()) ^ (f.cV(2)->cP() - f.cV(0)->cP())) / 2;
}

/* The edges not used as often one way as the other, each as its two
   corners: none where the faces close up and face one way. */
std::vector<std::pair<vcg::Point3d, vcg::Point3d> > unpairedEdges(const MeshImpl& m) {
  std::map<std::pair<const VertexImpl*, const VertexImpl*>, int> ways;
  for (const jx::FaceImpl& f : m.face)
    for (int k = 0; k < 3; ++k) {
      const VertexImpl *a = f.cV(k), *b = f.cV((k + 1) % 3);
      if (a < b)
        ++ways[std::make_pair(a, b)];
      else
        --ways[std::make_pair(b, a)];
    }
  std::vector<std::pair<vcg::Point3d, vcg::Point3d> > unpaired;
  for (const auto& w : ways)
    if (w.second != 0) unpaired.push_back(std::make_pair(w.first.first->cP(), w.first.second->cP()));
  return unpaired;
}

/* A Lua state whose functions count their calls in the global "calls" and
   keep the last arguments in "lx", "ly", "lz". */
class Iso : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
  }
  void TearDown() override { lua_close(L); }

  luabind::object function(const std::string& body) {
    const std::string chunk = "calls = 0\nfunction f(x, y, z)\n calls = calls + 1\n lx, ly, lz = x, y, z\n" +
                              body + "\nend";
    EXPECT_EQ(0, luaL_dostring(L, chunk.c_str())) << lua_tostring(L, -1);
    return luabind::globals(L)["f"];
  }
  double global(const char* name) { return luabind::object_cast<double>(luabind::globals(L)[name]); }
  double at(const luabind::object& f, const vcg::Point3d& p) {
    return luabind::call_function<double>(f, p[0], p[1], p[2]);
  }

  /* What a surface of f on a grid of n must be wherever it passes through
     grid points: no face without area or nearly so, a unit normal on
     every face, no two vertices at one place, and each edge used as often
     one way as the other (closed, facing one way) but where it lies in a
     side of the box the cells fill. */
  void expectSound(const MeshImpl& s, int n) {
    const double cell = 2.0 / (n - 1), far = 1 - cell;
    double smallest = 1;
    for (const jx::FaceImpl& fc : s.face) {
      smallest = std::min(smallest, area(fc) / (cell * cell));
      EXPECT_NEAR(1, jxtest::length(fc.cN()), 1e-12);
    }
    EXPECT_GT(smallest, 1e-4);
    EXPECT_EQ(0, coincidentVertices(s));
    auto onSide = [far](const vcg::Point3d& a, const vcg::Point3d& b) {
      for (int k = 0; k < 3; ++k)
        if ((a[k] == -1 && b[k] == -1) || (std::fabs(a[k] - far) < 1e-12 && std::fabs(b[k] - far) < 1e-12))
          return true;
      return false;
    };
    for (const auto& e : unpairedEdges(s)) EXPECT_TRUE(onSide(e.first, e.second)) << e.first[0] << " " << e.first[1]
                                                                                   << " " << e.first[2];
  }

  lua_State* L;
};

}  // namespace

TEST_F(Iso, SmallGridsCallButMakeNothing) {
  luabind::object f = function("return x + y + z");
  struct Case {
    int n, calls;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 8}}) {
    SCOPED_TRACE(c.n);
    MeshP m = Mesh::Primitives::Iso(c.n, f);
    EXPECT_EQ(c.calls, global("calls"));
    EXPECT_EQ(0u, impl(m).vert.size());
    EXPECT_EQ(0u, impl(m).face.size());
    luabind::globals(L)["calls"] = 0;
  }
  // One sample: 2/0 is infinite and infinity times 0 is not a number.
  Mesh::Primitives::Iso(1, f);
  EXPECT_TRUE(std::isnan(global("lx")));
  // The last of 8 samples is the corner (1, 1, 1).
  Mesh::Primitives::Iso(2, f);
  EXPECT_EQ(1, global("lx"));
  EXPECT_EQ(1, global("lz"));
  EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(Iso, SphereIsClosed) {
  luabind::object f = function("return x*x + y*y + z*z - 0.25");
  MeshP m = Mesh::Primitives::Iso(21, f);
  EXPECT_EQ(21 * 21 * 21, global("calls"));
  const MeshImpl& s = impl(m);
  ASSERT_GT(s.fn, 100);
  EXPECT_TRUE(jxtest::isClosed(s));
  for (const VertexImpl& v : s.vert) EXPECT_NEAR(0.5, jxtest::length(v.cP()), 0.02);
  // Outward facing, every face: samples that lie on the sphere make no face
  // of no area.
  for (const jx::FaceImpl& fc : s.face) EXPECT_GT(fc.cN() * fc.cV(0)->cP(), 0);
}

TEST_F(Iso, PlaneStopsShortOfTheFarSide) {
  luabind::object f = function("return x - 0.05");
  MeshP m = Mesh::Primitives::Iso(21, f);
  const MeshImpl& s = impl(m);
  ASSERT_GT(s.vn, 0);
  double maxY = -2, minY = 2;
  for (const VertexImpl& v : s.vert) {
    EXPECT_NEAR(0.05, v.cP()[0], 1e-6);
    maxY = std::max(maxY, v.cP()[1]);
    minY = std::min(minY, v.cP()[1]);
  }
  EXPECT_NEAR(-1, minY, 1e-12);
  EXPECT_NEAR(0.9, maxY, 1e-12);
}

TEST_F(Iso, ScriptFailuresStopIt) {
  luabind::object nil = function("return nil");
  EXPECT_THROW(Mesh::Primitives::Iso(5, nil), std::runtime_error);
  EXPECT_EQ(1, global("calls"));
  EXPECT_EQ(-1, global("lx"));
  EXPECT_EQ(-1, global("lz"));
  EXPECT_EQ(0, lua_gettop(L));

  luabind::object text = function("return '1'");
  EXPECT_THROW(Mesh::Primitives::Iso(3, text), std::runtime_error);

  luabind::object failing = function("if calls == 3 then error('no good') end return 1");
  try {
    Mesh::Primitives::Iso(4, failing);
    FAIL() << "no error";
  } catch (const luabind::error&) {
    ASSERT_EQ(1, lua_gettop(L));
    EXPECT_NE(std::string::npos, std::string(lua_tostring(L, -1)).find("no good"));
    lua_pop(L, 1);
  }
  EXPECT_EQ(3, global("calls"));

  luabind::object notAFunction = luabind::globals(L)["calls"];
  EXPECT_THROW(Mesh::Primitives::Iso(2, notAFunction), luabind::error);
  lua_settop(L, 0);

  try {
    Mesh::Primitives::Iso(-1, failing);
    FAIL() << "no refusal";
  } catch (const char* e) {
    EXPECT_STREQ("Iso: Negative grid size!", e);
  }
}

/* Samples beyond single precision keep their sign: the surface is the one
   the plain function gives, closed, and every vertex and normal finite.
   Where one side is negligible beside the other, every crossing is at the
   grid point of the negligible sample, on its side of the jump: the
   vertices of each such point are one. Otherwise the vertices and faces
   are the plain function's. */
TEST_F(Iso, SamplesBeyondSinglePrecisionKeepTheirSign) {
  const std::string r = "local r = x*x + y*y + z*z - 0.5\n";
  luabind::object plainF = function(r + "return r");
  MeshP plain = Mesh::Primitives::Iso(8, plainF);
  ASSERT_GT(impl(plain).vn, 0);
  ASSERT_TRUE(jxtest::isClosed(impl(plain)));
  struct Case {
    const char* body;
    int onGridPoints;  // 0 for none, else the sign of r there
  };
  const Case cases[] = {
      {"return r * 1e300", 0},
      {"return r * -1e300", 0},
      {"return r < 0 and -1/0 or 1/0", 0},
      {"return r < 0 and -1 or 1e39", -1},
      {"return r < 0 and -3.5e38 or 0.25", 1},
  };
  const double cell = 2.0 / 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    luabind::object f = function(r + c.body);
    MeshP m = Mesh::Primitives::Iso(8, f);
    const MeshImpl& s = impl(m);
    if (c.onGridPoints == 0) {
      EXPECT_EQ(impl(plain).vn, s.vn);
      EXPECT_EQ(impl(plain).fn, s.fn);
    }
    EXPECT_TRUE(jxtest::isClosed(s));
    EXPECT_EQ(0, coincidentVertices(s));
    for (const VertexImpl& v : s.vert) {
      EXPECT_TRUE(jx::finite(v.cP()));
      EXPECT_TRUE(jx::finite(v.cN()));
      EXPECT_NEAR(1, jxtest::length(v.cN()), 1e-12);
      // Each vertex lies on an edge of a cell the plain surface crosses.
      EXPECT_LT(std::fabs(jxtest::length(v.cP()) - std::sqrt(0.5)), cell * std::sqrt(3.0));
      if (c.onGridPoints == 0) continue;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(0, std::remainder(v.cP()[k] + 1, cell), 1e-12);
      EXPECT_EQ(c.onGridPoints, v.cP().SquaredNorm() < 0.5 ? -1 : 1);
    }
  }
}

/* A sample that is anything but a number, or NaN where the surface is
   built from it, stops the build at that point with its text: the point and
   what the function returned. */
TEST_F(Iso, SamplesThatAreNoNumbersAreRefused) {
  struct Case {
    int n;
    const char* body;
    int calls;
    const char* text;
  };
  const Case cases[] = {
      {5, "return nil", 1, "iso: the function returned nil at (-1, -1, -1), not a number"},
      {5, "return", 1, "iso: the function returned nil at (-1, -1, -1), not a number"},
      {5, "if calls == 2 then return '1' end return 1", 2,
       "iso: the function returned a string at (-1, -1, -0.5), not a number"},
      {3, "if x > -1 then return {} end return 1", 10,
       "iso: the function returned a table at (0, -1, -1), not a number"},
      {3, "return true", 1, "iso: the function returned a boolean at (-1, -1, -1), not a number"},
      {3, "return print", 1, "iso: the function returned a function at (-1, -1, -1), not a number"},
      {4, "if calls == 7 then return 0/0 end return -1", 7,
       "iso: the function returned nan at (-1, -0.33333333333333, 0.33333333333333), "
       "neither inside nor outside"},
      {3, "if z == 0 then return -(0/0) end return 1", 2,
       "iso: the function returned nan at (-1, -1, 0), neither inside nor outside"},
      {1, "return nil", 1, "iso: the function returned nil at (nan, nan, nan), not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    luabind::object f = function(c.body);
    EXPECT_EQ(c.text, jxtest::runtimeRefusal([&] { Mesh::Primitives::Iso(c.n, f); }));
    EXPECT_EQ(c.calls, global("calls"));
    EXPECT_EQ(0, lua_gettop(L));
  }
}

/* NaN where no cell reads it (the samples at +1 on any axis, a grid of one)
   changes nothing. */
TEST_F(Iso, NaNWhereNoCellReadsItIsTaken) {
  const std::string r = "local r = x*x + y*y + z*z - 0.25\n";
  luabind::object plainF = function(r + "return r");
  MeshP plain = Mesh::Primitives::Iso(9, plainF);
  luabind::object farF = function(r + "if x == 1 or y == 1 or z == 1 then return 0/0 end return r");
  MeshP far = Mesh::Primitives::Iso(9, farF);
  EXPECT_EQ(9 * 9 * 9, global("calls"));
  ASSERT_GT(impl(plain).vn, 0);
  EXPECT_EQ(impl(plain).vn, impl(far).vn);
  EXPECT_EQ(impl(plain).fn, impl(far).fn);
  for (const VertexImpl& v : impl(far).vert) EXPECT_TRUE(jx::finite(v.cP()));
  luabind::object one = function("return x + y + z");
  EXPECT_EQ(0, impl(Mesh::Primitives::Iso(1, one)).vn);
}

/* A function times any finite positive factor has the plain one's surface:
   the same vertices in the same order to well within a cell, the same
   faces, and a zero normal only where the plain surface has one. */
TEST_F(Iso, ScaledFunctionsGiveThePlainSurface) {
  const int n = 17;
  const double cell = 2.0 / (n - 1);
  const char* const shapes[] = {
      "x*x + y*y + z*z - 0.25",
      "x + 0.5*y - 0.3*z - 0.05",
      "(math.sqrt(x*x + z*z) - 0.45)^2 + y*y - 0.04",
      // Cell faces whose corners alternate in sign, which the extractor
      // settles by multiplying samples: a saddle through cell centres, a
      // gyroid.
      "(x - 0.0625)*(y - 0.0625) + 0.01*z",
      "math.sin(9*x)*math.cos(9*y) + math.sin(9*y)*math.cos(9*z) + math.sin(9*z)*math.cos(9*x)",
  };
  const char* const factors[] = {"1e-300", "1e-46", "1e30", "1e300"};
  auto zero = [](const vcg::Point3d& p) { return p == vcg::Point3d(0, 0, 0); };
  for (const char* shape : shapes) {
    luabind::object plainF = function(std::string("return ") + shape);
    MeshP plainM = Mesh::Primitives::Iso(n, plainF);
    const MeshImpl& plain = impl(plainM);
    ASSERT_GT(plain.fn, 100) << shape;
    for (const char* factor : factors) {
      SCOPED_TRACE(std::string(shape) + " times " + factor);
      luabind::object f = function(std::string("return (") + shape + ") * " + factor);
      MeshP m = Mesh::Primitives::Iso(n, f);
      const MeshImpl& s = impl(m);
      EXPECT_EQ(plain.vn, s.vn);
      EXPECT_EQ(plain.fn, s.fn);
      if (plain.vn != s.vn || plain.fn != s.fn) continue;
      double worst = 0;
      int zeroNormals = 0;
      for (int i = 0; i < s.vn; ++i) {
        worst = std::max(worst, jxtest::length(s.vert[i].cP() - plain.vert[i].cP()));
        if (zero(s.vert[i].cN()) && !zero(plain.vert[i].cN())) ++zeroNormals;
      }
      EXPECT_LT(worst, 1e-6 * cell);
      for (int i = 0; i < s.fn; ++i) {
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(plain.face[i].cV(c) - &plain.vert[0], s.face[i].cV(c) - &s.vert[0]);
        if (zero(s.face[i].cN()) && !zero(plain.face[i].cN())) ++zeroNormals;
      }
      EXPECT_EQ(0, zeroNormals);
    }
  }
}

/* One cell, crossed by a plane x = c: samples at or near the ends of the
   double range put it where their values say, though their difference
   overflows; halfway between -inf and +inf, and at the finite end of an edge
   to an infinite sample. */
TEST_F(Iso, CrossingsNearTheEndsOfTheDoubleRange) {
  struct Case {
    const char* body;
    double x;
  };
  const Case cases[] = {
      {"return (2*x + 1) * 1e308", -0.5},
      {"return (2*x + 1) * -1.5e308", -0.5},
      {"return x < 0 and -1/0 or 1/0", -0.5},
      {"return x < 0 and -1 or 1/0", -1},
      {"return x < 0 and -1/0 or 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    luabind::object f = function(c.body);
    MeshP m = Mesh::Primitives::Iso(3, f);
    ASSERT_EQ(4, impl(m).vn);
    for (const VertexImpl& v : impl(m).vert) EXPECT_NEAR(c.x, v.cP()[0], 1e-12);
  }
}

/* Fields that are 0 at grid points, where the surface passes through
   several cells' shared corner: a sample of 0 counts as inside, and the
   surface through its point has one vertex there and no face of no area.
   Spheres of round radii (the reference's own among them; on a grid of
   2^k + 1 every sample is exact), a cube and an octahedron whose faces,
   edges and corners lie on grid planes, lines and points, planes through
   grid planes and grid points, a tube holding grid lines, and surfaces
   that meet the box's sides, edges and corners at grid points. A surface
   that touches itself along a line or at a point shares the vertices and
   edges there, each still used as often one way as the other. What
   encloses nothing (0 on a plane, a line, a point, or everywhere, f
   positive elsewhere) makes no surface; a plane of 0 on a side of the box
   is the side of what lies inside, and stays. */
TEST_F(Iso, ZeroSamplesMakeNoEmptyFaces) {
  enum Kind { kClosed, kOpen, kTouching, kNothing };
  struct Case {
    int n;
    const char* f;
    Kind kind;
  };
  const Case cases[] = {
      {21, "x*x + y*y + z*z - 0.25", kClosed},
      {21, "x*x + y*y + z*z - 0.09", kClosed},
      {9, "x*x + y*y + z*z - 0.5625", kClosed},
      {33, "x*x + y*y + z*z - 0.390625", kClosed},
      {17, "(x - 0.125)^2 + (y + 0.25)^2 + (z - 0.375)^2 - 0.25", kClosed},
      {17, "(math.sqrt(x*x + z*z) - 0.5)^2 + y*y - 0.0625", kClosed},
      {17, "x", kOpen},
      {17, "-x", kOpen},
      {21, "y - 0.3", kOpen},
      {17, "x + y", kOpen},
      {17, "x + y + z - 0.25", kOpen},
      {17, "(y - 0.25)^2 + z*z - 0.0625", kOpen},
      {17, "math.max(math.abs(x), math.abs(y), math.abs(z)) - 0.5", kClosed},
      {17, "math.abs(x) + math.abs(y) + math.abs(z) - 0.5", kClosed},
      {17, "math.max(math.abs(y - 0.25), math.abs(z)) - 0.25", kOpen},
      {17, "(x + 1)^2 + (y + 1)^2 + (z + 1)^2 - 0.5625", kOpen},
      {17, "x + 1", kOpen},
      {17, "math.max(x + 1, y + 1) - 0.25", kOpen},
      {17, "math.min((y - 0.25)^2 + z*z - 0.0625, (y + 0.25)^2 + z*z - 0.0625)", kTouching},
      {17, "math.min(x*x + (y - 0.25)^2 + z*z - 0.0625, x*x + (y + 0.25)^2 + z*z - 0.0625)", kTouching},
      {17, "0", kNothing},
      {17, "x*x", kNothing},
      {17, "y*y + z*z", kNothing},
      {17, "x*x + y*y + z*z", kNothing},
      {17, "-(x*x)", kNothing},
      {17, "x + y + z + 3", kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    luabind::object f = function(std::string("return ") + c.f);
    MeshP m = Mesh::Primitives::Iso(c.n, f);
    const MeshImpl& s = impl(m);
    if (c.kind == kNothing) {
      EXPECT_EQ(0, s.vn);
      EXPECT_EQ(0, s.fn);
      continue;
    }
    ASSERT_GT(s.fn, 50);
    expectSound(s, c.n);
    const jxtest::TubeReport r = jxtest::checkTube(*m);
    if (c.kind == kTouching) {
      EXPECT_GT(r.nonManifoldEdges + r.nonManifoldVertices, 0) << r;
    } else {
      EXPECT_EQ(0, r.nonManifoldEdges) << r;
      EXPECT_EQ(0, r.nonManifoldVertices) << r;
      EXPECT_TRUE(r.coherent) << r;
    }
    if (c.kind == kClosed) {
      EXPECT_TRUE(jxtest::isClosed(s));
      EXPECT_GT(r.closedVolume, 0);
    }
    // Each face looks toward positive f.
    const double h = 0.125 / (c.n - 1);
    for (const jx::FaceImpl& fc : s.face) {
      const vcg::Point3d centre = (fc.cV(0)->cP() + fc.cV(1)->cP() + fc.cV(2)->cP()) / 3.0;
      EXPECT_GT(at(f, centre + fc.cN() * h), at(f, centre - fc.cN() * h));
    }
  }
}

/* Fields of a few values, 0 among them, at random over the grid, inside a
   positive shell: blobs that touch one another at zero samples. However
   they touch, the surface is closed, faces out of every blob, and has no
   face of no area and no two vertices at one place. (No four values of a
   cell face multiply to a tie, which the extractor settles otherwise.) */
TEST_F(Iso, ZeroSamplesAtRandom) {
  const int n = 17;
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const std::string body =
        "local s = 2 / " + std::to_string(n - 1) +
        "\nlocal i, j, k = math.floor((x + 1) / s + 0.5), math.floor((y + 1) / s + 0.5), math.floor((z + 1) / s + 0.5)"
        "\nif math.min(i, j, k) == 0 or math.max(i, j, k) >= " + std::to_string(n - 2) + " then return 1 end"
        "\nlocal h = (i * 73856093 + j * 19349663 + k * 83492791 + " + std::to_string(seed) + " * 2654435761) % 1000003"
        "\nh = (h * h + " + std::to_string(seed) + ") % 7"
        "\nreturn ({-3, 0, 1, -5, 2, 0, -3})[h + 1]";
    luabind::object f = function(body);
    MeshP m = Mesh::Primitives::Iso(n, f);
    const MeshImpl& s = impl(m);
    ASSERT_GT(s.fn, 100);
    expectSound(s, n);
    EXPECT_TRUE(unpairedEdges(s).empty());
    EXPECT_GT(jxtest::checkTube(*m).closedVolume, 0);
  }
}

/* Where no crossing comes near a grid point the surface is, bit for bit,
   the one the marching cubes made before zero samples were seen to. */
TEST_F(Iso, SurfacesOffTheGridPointsAreUnchanged) {
  struct Case {
    int n;
    const char* f;
    int faces;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {21, "x*x + y*y + z*z - 0.0676", 248, 0x2af7aab58d39653aull},
      {16, "(math.sqrt(x*x + z*z) - 0.45)^2 + y*y - 0.04", 480, 0x2b35c233251d4633ull},
      {17, "math.sin(9*x)*math.cos(9*y) + math.sin(9*y)*math.cos(9*z) + math.sin(9*z)*math.cos(9*x) + 0.1", 6064,
       0x44c583836eea9869ull},
      {16, "(x - 0.0625)*(y - 0.0625) + 0.01*z", 808, 0xd125dffba720f2adull},
      {60, "x*x + 2*y*y + 3*z*z - 0.3", 5516, 0x5a1e10b4199a5589ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    luabind::object f = function(std::string("return ") + c.f);
    MeshP m = Mesh::Primitives::Iso(c.n, f);
    EXPECT_EQ(c.faces, impl(m).fn);
    EXPECT_EQ(c.digest, jxtest::meshDigest(*m));
  }
}
