// The element handles, cursors, element sets and mesh operators as scripts
// see them: names, properties that copy, operators, iteration that keeps its
// set alive, and every refusal as a script error, also once the mesh is
// collected.

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/bindings.h"
#include "jx/script/bindings_lua.h"

namespace {

class Elements : public ::testing::Test {
protected:
  Elements() : L(luaL_newstate()) {
    luaL_openlibs(L);
    jx::loadLuaBindings(L);
  }
  ~Elements() override { lua_close(L); }

  boost::shared_ptr<jx::Mesh> global(const char* name) {
    return luabind::object_cast<boost::shared_ptr<jx::Mesh> >(luabind::globals(L)[name]);
  }

  lua_State* L;
};

TEST_F(Elements, Smoke) {
  jxtest::checkCases(L, {
    {"local m = cube() local v = m:select_random_vertex() return v.valid, tostring(v):sub(1, 19)", "true VertexProxy (Vertex@", false},
    {"local m = cube() local n = 0 for v in m:select_all_vertices().all do collectgarbage() n = n + 1 end return n", "8", false},
    {"local m = sphere() local s = jx.nloop(m, m:select_random_vertex(), 2) local n = 0 for v in s.verts do n = n + 1 end return n > 5", "true", false},
  });
}

}  // namespace
