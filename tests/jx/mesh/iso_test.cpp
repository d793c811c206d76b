#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

using jx::Mesh;
using jx::MeshImpl;
using jx::VertexImpl;
using jxtest::impl;

namespace {

typedef boost::shared_ptr<Mesh> MeshP;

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
  // Outward facing. Samples that lie on the sphere give zero-area faces.
  int outward = 0;
  for (const jx::FaceImpl& fc : s.face) {
    if (fc.cN() * fc.cV(0)->cP() > 0)
      ++outward;
    else
      EXPECT_EQ(0, jxtest::length(fc.cN()));
  }
  EXPECT_GT(outward, s.fn / 2);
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
   the plain function gives, with the same vertices and faces, closed, and
   every vertex and normal finite. */
TEST_F(Iso, SamplesBeyondSinglePrecisionKeepTheirSign) {
  const std::string r = "local r = x*x + y*y + z*z - 0.5\n";
  luabind::object plainF = function(r + "return r");
  MeshP plain = Mesh::Primitives::Iso(8, plainF);
  ASSERT_GT(impl(plain).vn, 0);
  ASSERT_TRUE(jxtest::isClosed(impl(plain)));
  const char* const bodies[] = {
      "return r * 1e300",
      "return r * -1e300",
      "return r < 0 and -1/0 or 1/0",
      "return r < 0 and -1 or 1e39",
      "return r < 0 and -3.5e38 or 0.25",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    luabind::object f = function(r + body);
    MeshP m = Mesh::Primitives::Iso(8, f);
    const MeshImpl& s = impl(m);
    EXPECT_EQ(impl(plain).vn, s.vn);
    EXPECT_EQ(impl(plain).fn, s.fn);
    EXPECT_TRUE(jxtest::isClosed(s));
    for (const VertexImpl& v : s.vert) {
      EXPECT_TRUE(jx::finite(v.cP()));
      EXPECT_TRUE(jx::finite(v.cN()));
      // Each vertex lies on an edge of a cell the plain surface crosses.
      EXPECT_LT(std::fabs(jxtest::length(v.cP()) - std::sqrt(0.5)), 2.0 / 7 * std::sqrt(3.0));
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
