// The turtle as scripts see it: chained calls that return the turtle
// itself and keep it alive, the names that exist and those that do not,
// copies from the getters, meshes that outlive the turtle, each refusal's
// text, and the two turtle examples.

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/gc/tube_check.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/meshnode.h"
#include "jx/script/bindings_lua.h"
#include "jx/script/universe.h"

namespace {

std::string exeFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

class TurtleScript : public ::testing::Test {
protected:
  TurtleScript() : u(new jx::Universe(exeFolder() + "/")), L(u->luaState()) { u->runScript(""); }

  /* The vertex count of the mesh the snippet adds last to the scene. */
  int lastMeshVertices(const std::string& code) {
    EXPECT_EQ(jxtest::runLua(L, code), "");
    u->update(0.01);
    return u->meshNodes().empty() ? -1 : u->meshNodes().back()->mMesh->_impl()->vn;
  }

  std::unique_ptr<jx::Universe> u;
  lua_State* L;
};

TEST_F(TurtleScript, ChainsReturnTheTurtleItself) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle() return rawequal(t:move(1), t), t:get_position()", "true vec3(0,0,1)", false},
    {"local t = jx.turtle()\n"
     "for _, r in ipairs({t:roll(1), t:pitch(1), t:yaw(1), t:set_frame(vec3(0,0,0), vec3(0,0,1), vec3(0,1,0)),\n"
     "  t:setFrameRel(vec3(0,0,1), vec3(0,0,1), vec3(0,1,0)), t:set_stiffness(1, 1), t:setScale(2),\n"
     "  t:set_cross_section(0), t:push(), t:pushState(), t:pop(), t:popState(), t:add_point(), t:addPoint(3)}) do\n"
     "  if not rawequal(r, t) then return 'not the turtle' end\n"
     "end return 'ok'",
     "ok", false},
    // A new turtle kept only through a chain's results stays alive.
    {"local t = jx.turtle():move(1) collectgarbage() collectgarbage()\n"
     "t = t:yaw(math.pi / 2) collectgarbage() collectgarbage()\n"
     "local h = t:move(1):get_heading()\n"
     "return string.format('%.6f %.6f %.6f', h.x, h.y, h.z), t:get_position().z",
     "-1.000000 0.000000 0.000000 1", false},
    {"local t = jx.turtle() return select('#', t:set_carrier_mode(0)), select('#', t:begin_cylinder()),\n"
     "  select('#', t:beginCrossSection())", "0 0 0", false},
  });
}

TEST_F(TurtleScript, OnlyTheListedNamesExist) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle()\n"
     "return t.push_state, t.pop_state, t.get_num_gc, t.get_num_end_caps, t.get_end_cap, t.get_mesh,\n"
     "  t.setCrossSectionMode, t.set_cross_section_mode",
     "nil nil nil nil nil nil nil nil", false},
    {"local t = jx.turtle() return type(t.getNumGC), type(t.mesh), type(t.getEndCap), type(t.pushState)",
     "function function function function", false},
    {"return jx.turtle():mesh(0)", "error: No matching overload found, candidates:\n", true},
    {"return jx.turtle():move('far')", "error: No matching overload found, candidates:\n", true},
    // No text form of its own: the binding library's default.
    {"return tostring(jx.turtle())", "turtle object: ", true},
  });
}

TEST_F(TurtleScript, GettersAndCounts) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle() local f = t:get_frame() f:set_scale(3)\n"
     "return t:getFrame():get(0, 0), t:get_up(), t:getHeading()", "1 vec3(0,1,0) vec3(0,0,1)", false},
    // add_point() records five rings before the point, as add_point(5).
    {"local function cap(add) local t = jx.turtle() t:begin_cylinder() t:move(1) add(t) t:move(1)\n"
     "  t:end_cylinder() t:mesh() return t:getEndCap(0) end\n"
     "return cap(function(t) t:add_point() end), cap(function(t) t:addPoint(5) end),\n"
     "  cap(function(t) t:add_point(2) end)",
     "220 220 160", false},
    {"local t = jx.turtle() t:begin_cylinder() t:move(1) t:endCylinder(2)\n"
     "local before = t:getEndCap(0) t:getMesh()\n"
     "return t:getNumGC(), t:getNumEndCaps(), before, t:getEndCap(0), t:getEndCap(9), t:getEndCap(-1)",
     "1 1 0 60 -1 -1", false},
    // push and pushState save the recording; pop brings it back.
    {"local t = jx.turtle() t:begin_cylinder() t:move(1):add_point()\n"
     "t:push() t:move(5):add_point():add_point() t:pop()\n"
     "t:pushState() t:move(3) t:popState() t:move(1) t:end_cylinder() t:mesh()\n"
     "return t:getEndCap(0), t:get_position()", "220 vec3(0,0,2)", false},
    {"local t = jx.turtle() t:begin_cross_section() t:move(1):yaw(2):add_point() t:move(1)\n"
     "local a = t:end_cross_section() t:begin_cross_section() t:move(1):pitch(2) return a, t:endCrossSection()",
     "1 2", false},
  });
}

TEST_F(TurtleScript, RefusalsAreScriptErrorsAndTheTurtleGoesOn) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle() local ok, e = pcall(function() t:end_cylinder() end)\n"
     "t:begin_cylinder() t:move(1) t:end_cylinder() return e, t:getNumGC()",
     "c-string: 'Turtle: a cylinder needs at least two points' 1", false},
    {"local t = jx.turtle() local ok, e = pcall(function() t:pop() end) return e, t:move(1):get_position()",
     "c-string: 'Turtle: pop without a matching push' vec3(0,0,1)", false},
    {"local t = jx.turtle() t:begin_cross_section() local ok, e = pcall(function() t:endCrossSection() end)\n"
     "t:move(1):yaw(2) return e, t:end_cross_section()",
     "c-string: 'Turtle: cross-section has no length' 1", false},
    {"local t = jx.turtle() t:begin_cylinder() t:move(0/0)\n"
     "local ok, e = pcall(function() t:endCylinder(3) end)\n"
     "t:set_frame(vec3(0,0,0), vec3(0,0,1), vec3(0,1,0)) t:begin_cylinder() t:move(1) t:end_cylinder()\n"
     "return e, t:getNumGC()",
     "c-string: 'Turtle: recorded values are not finite' 1", false},
    {"local t = jx.turtle() t:set_scale(1e160) t:begin_cylinder() t:move(1)\n"
     "local ok, e = pcall(function() t:end_cylinder() end)\n"
     "t:set_scale(1) t:begin_cylinder() t:move(1) t:end_cylinder() t:mesh()\n"
     "return e, t:getNumGC(), t:getEndCap(0)",
     "c-string: 'Turtle: recorded values are too large' 1 120", false},
    {"local t = jx.turtle() t:begin_cylinder() t:move(1e200)\n"
     "local ok, e = pcall(function() t:end_cylinder() end) return e, t:getNumGC()",
     "c-string: 'Turtle: recorded values are too large' 0", false},
  });
}

/* Eight points round the unit circle as end_cross_section's row tells:
   the tube's first ring keeps to the circle. Begun where a new turtle
   stands, the same loop takes the origin in as its first point. */
TEST_F(TurtleScript, ProfilesAreRecordedAsTheReferenceSays) {
  const char* const code =
      "local function at(t, i) local a = i * math.pi / 4\n"
      "  t:set_frame(vec3(math.cos(a), math.sin(a), 0), vec3(-math.sin(a), math.cos(a), 0), vec3(0, 0, 1)) end\n"
      "local function nearest(t, id)\n"
      "  t:set_frame(vec3(0, 0, 0), vec3(0, 0, 1), vec3(0, 1, 0)):set_cross_section(id)\n"
      "  t:begin_cylinder() t:move(1) t:end_cylinder(1)\n"
      "  local r = 1 / 0 for v in t:mesh():select_all_vertices().all do local p = v.p\n"
      "    if p.z == 0 then r = math.min(r, math.sqrt(p.x * p.x + p.y * p.y)) end end\n"
      "  return math.floor(r * 1000 + 0.5) / 1000\n"
      "end\n"
      "local told = jx.turtle() at(told, 0) told:begin_cross_section()\n"
      "for i = 1, 6 do at(told, i) told:add_point() end\n"
      "at(told, 7) local id = told:end_cross_section()\n"
      "local naive = jx.turtle() naive:begin_cross_section()\n"
      "for i = 0, 7 do at(naive, i) naive:add_point() end\n"
      "return id, nearest(told, id), nearest(naive, naive:end_cross_section())";
  EXPECT_EQ(jxtest::runLua(L, code), "1 1 0");
}

TEST_F(TurtleScript, MeshesOutliveTheTurtleAndOutOfRangeMeshesAreEmpty) {
  EXPECT_EQ(lastMeshVertices("local t = jx.turtle() t:begin_cylinder() t:move(1) t:end_cylinder()\n"
                             "local m = t:mesh() t = nil collectgarbage() collectgarbage() jxu:add_mesh(m)"),
            121);
  EXPECT_EQ(lastMeshVertices("local t = jx.turtle() t:begin_cylinder() t:move(1) t:end_cylinder()\n"
                             "jxu:add_mesh(t:getMesh(9))"),
            0);
  EXPECT_EQ(lastMeshVertices("jxu:add_mesh(jx.turtle():getMesh())"), 0);
  EXPECT_EQ(lastMeshVertices("local t = jx.turtle() t:begin_cylinder() t:move(1) t:end_cylinder()\n"
                             "t:move(1) t:end_cylinder() jxu:add_mesh(t:getMesh(1))"),
            221);
}

/* Whether every vertex of every mesh node, under its compound transform,
   lies inside the default camera's picture: the eye at (0, 0, 4) looking
   down -z, 60 degrees high; the picture is taken as square, which a window
   wider than high only widens. */
std::string outsideThePicture(jx::Universe& u) {
  const double tanHalf = std::tan(M_PI / 6);
  for (const auto& n : u.meshNodes()) {
    const jx::Mat4& m = n->getCompoundTransform();
    for (const jx::VertexImpl& v : n->mMesh->_impl()->vert) {
      const jx::Vec3 p = m * jx::Vec3(v.cP());
      const double depth = 4 - p[2];
      if (depth < 0.2 || std::fabs(p[0]) > depth * tanHalf || std::fabs(p[1]) > depth * tanHalf) {
        std::ostringstream s;
        s << p;
        return s.str();
      }
    }
  }
  return "";
}

TEST(TurtleExamples, BuildClosedTubesThatStayInThePicture) {
  for (const char* name : {"plant_ex", "twist_ex"}) {
    jx::Universe u(exeFolder() + "/");
    u.addScriptDirectory(exeFolder() + "/scripts/ex/turtle/?.lua");
    ASSERT_NO_THROW(u.loadScript(name)) << name;
    ASSERT_EQ(u.meshNodes().size(), 1u) << name;
    u.update(0.01);
    const jx::Mat4 first = u.meshNodes().front()->getCompoundTransform();
    for (int i = 0; i < 100; ++i) {
      ASSERT_NO_THROW(u.update(0.01)) << name;
      ASSERT_EQ(outsideThePicture(u), "") << name << " at step " << i;
    }
    EXPECT_NE(u.meshNodes().front()->getCompoundTransform(), first) << name << " did not move";
    jx::Mesh& mesh = *u.meshNodes().front()->mMesh;
    EXPECT_GT(mesh._impl()->fn, 500) << name;
    jxtest::expectClosedTubes(mesh, -1, name);
  }
}

/* Both examples' tubes, pinned bit for bit as set up. */
TEST(TurtleExamples, MeshesKeepEveryBit) {
  const struct {
    const char* name;
    uint64_t digest;
  } rows[] = {{"plant_ex", 12704147038783368679ull}, {"twist_ex", 6402699987295708569ull}};
  for (const auto& r : rows) {
    jx::Universe u(exeFolder() + "/");
    u.addScriptDirectory(exeFolder() + "/scripts/ex/turtle/?.lua");
    ASSERT_NO_THROW(u.loadScript(r.name)) << r.name;
    ASSERT_EQ(u.meshNodes().size(), 1u) << r.name;
    EXPECT_EQ(jxtest::meshDigest(*u.meshNodes().front()->mMesh), r.digest) << r.name;
  }
}

}  // namespace
