#include "jx/mesh/meshtest.h"

#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_THROW(Mesh::Primitives::Iso(5, nil), luabind::cast_failed);
  EXPECT_EQ(1, global("calls"));
  EXPECT_EQ(-1, global("lx"));
  EXPECT_EQ(-1, global("lz"));
  EXPECT_EQ(0, lua_gettop(L));

  luabind::object text = function("return '1'");
  EXPECT_THROW(Mesh::Primitives::Iso(3, text), luabind::cast_failed);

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
