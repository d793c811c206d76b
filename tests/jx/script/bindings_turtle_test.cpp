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
    {"local t = jx.turtle() t:begin_cylinder() local ok, e = pcall(function() t:move(0/0) end)\n"
     "t:move(1) t:end_cylinder() return e, t:getNumGC(), t:get_position()",
     "std::runtime_error: 'move: nan is not a finite distance' 1 vec3(0,0,1)", false},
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

/* A number that is not finite is refused by the command it is given to,
   in either spelling, naming the command as the script called it and the
   value; so is a move that
   would carry the turtle past the largest number. The turtle stays where
   it was, so its position never reads as NaN or infinite. */
TEST_F(TurtleScript, NumbersThatAreNotFiniteAreRefusedByTheirCommand) {
  struct Row {
    const char* before;  // run first, unrefused
    const char* call;
    const char* error;
  } rows[] = {
      {"", "t:move(0/0)", "move: nan is not a finite distance"},
      {"", "t:move(math.huge)", "move: inf is not a finite distance"},
      {"t:move(1e308)", "t:move(1e308)", "move: (0, 0, inf) is not a finite position"},
      {"", "t:roll(math.huge)", "roll: inf is not a finite angle"},
      {"", "t:pitch(0/0)", "pitch: nan is not a finite angle"},
      {"", "t:yaw(-math.huge)", "yaw: -inf is not a finite angle"},
      {"", "t:set_scale(0/0)", "set_scale: nan is not a finite scale"},
      {"", "t:setScale(math.huge)", "setScale: inf is not a finite scale"},
      {"", "t:setScale(0/0)", "setScale: nan is not a finite scale"},
      {"", "t:set_stiffness(0/0, 1)", "set_stiffness: nan is not a finite incoming stiffness"},
      {"", "t:setStiffness(1, -math.huge)", "setStiffness: -inf is not a finite outgoing stiffness"},
      {"t:move(1e308)", "t:set_frame_rel(vec3(0, 0, 1e308), vec3(0, 0, 1), vec3(0, 1, 0))",
       "set_frame_rel: (0, 0, inf) is not a finite position"},
  };
  for (const Row& r : rows) {
    const std::string code = std::string("local t = jx.turtle() t:begin_cylinder() ") + r.before +
                             "\nlocal p = t:get_position() local ok, e = pcall(function() " + r.call +
                             " end)\nreturn e, t:get_position() == p, t:get_heading(), t:get_up()";
    EXPECT_EQ(jxtest::runLua(L, code), std::string("std::runtime_error: '") + r.error + "' true vec3(0,0,1) vec3(0,1,0)")
        << r.call;
  }
}

/* Ring counts, profile numbers, indices and modes arrive as script numbers:
   one that is not whole, a ring count below 1 (whose segment's end the
   next segment's rings would take, the tube ending short of the turtle) or
   past the limit, or a profile number that names no profile, is refused
   naming the command as called and the value, before the turtle changes;
   whole numbers in range work as before. */
TEST_F(TurtleScript, FractionsAndMissingProfilesAreRefused) {
  const char* const setup =
      "local t = jx.turtle() t:begin_cross_section() t:move(1):yaw(2):add_point() t:move(1) t:end_cross_section()\n"
      "t:begin_cylinder() t:move(1):add_point(2) t:move(1)\n";
  // After the call: the tube still builds from the two points recorded
  // before it, with 2 + 3 rings of 20 points and its cap.
  const char* const after = " t:end_cylinder(3) t:mesh() return e, t:getEndCap(0)";
  struct Row {
    const char* call;
    const char* error;
  } rows[] = {
      {"t:add_point(2.7)", "add_point: 2.7 is not a whole number"},
      {"t:addPoint(-0.5)", "addPoint: -0.5 is not a whole number"},
      {"t:end_cylinder(2.5)", "end_cylinder: 2.5 is not a whole number"},
      {"t:add_point(0)", "add_point: 0 is not a ring count (from 1 to 100000)"},
      {"t:addPoint(-1)", "addPoint: -1 is not a ring count (from 1 to 100000)"},
      {"t:end_cylinder(0)", "end_cylinder: 0 is not a ring count (from 1 to 100000)"},
      {"t:endCylinder(-1)", "endCylinder: -1 is not a ring count (from 1 to 100000)"},
      {"t:add_point(100001)", "add_point: 100001 is not a ring count (from 1 to 100000)"},
      {"t:set_cross_section(99)", "set_cross_section: 99 is not a profile number (from 0 to 1)"},
      {"t:setCrossSection(2)", "setCrossSection: 2 is not a profile number (from 0 to 1)"},
      {"t:set_cross_section(-1)", "set_cross_section: -1 is not a profile number (from 0 to 1)"},
      {"t:set_cross_section(0.5)", "set_cross_section: 0.5 is not a whole number"},
      {"t:set_carrier_mode(1.5)", "set_carrier_mode: 1.5 is not a whole number"},
      {"t:getMesh(0.5)", "getMesh: 0.5 is not a whole number"},
      {"t:getEndCap(0.5)", "getEndCap: 0.5 is not a whole number"},
      // Past every int, the command's own range, before the fraction.
      {"t:add_point(2^31 + 0.5)", "add_point: 2147483648.5 is not a ring count (from 1 to 100000)"},
  };
  for (const Row& r : rows) {
    const std::string code = std::string(setup) + "local ok, e = pcall(function() " + r.call + " end)" + after;
    EXPECT_EQ(jxtest::runLua(L, code), std::string("std::runtime_error: '") + r.error + "' 120") << r.call;
  }
  jxtest::checkCases(L, {
    {"local t = jx.turtle() t:begin_cross_section() t:move(1):yaw(2):add_point() t:move(1)\n"
     "local square = t:end_cross_section()\n"
     "return rawequal(t:set_cross_section(1), t), t:setCrossSection(0.0) ~= nil, t:getMesh(1.0) ~= nil,\n"
     "  t:getEndCap(-1.0)", "true true true -1", false},
  });
}

/* set_frame and set_frame_rel take directions: lengths do not scale the
   moves or the rings, an up that leans along the heading is made
   perpendicular to it, and vectors that make no frame are refused, naming
   the command, with the turtle where it was. */
TEST_F(TurtleScript, FramesTakeDirectionsOnly) {
  const char* const radius =
      "local function radius(h, up)\n"
      "  local t = jx.turtle() t:set_frame(vec3(0, 0, 0), h, up) t:set_scale(0.5) t:begin_cylinder()\n"
      "  t:move(1) local at = t:get_position() t:end_cylinder() local m = t:mesh()\n"
      "  local v = m:select_all_vertices() local far = 0\n"
      "  for x in v.all do local p = x:getPos() far = math.max(far, math.sqrt(p.x * p.x + p.y * p.y)) end\n"
      "  return string.format('%.12g %.12g', far, length(at))\n"
      "end\n";
  jxtest::checkCases(L, {
    {(std::string(radius) + "return radius(vec3(0, 0, 1), vec3(0, 1, 0)), radius(vec3(0, 0, 2), vec3(0, 1, 0)),\n"
                            "  radius(vec3(0, 0, 3), vec3(0, 2, 0)), radius(vec3(0, 0, 1), vec3(0, 1, 1))").c_str(),
     "0.5 1 0.5 1 0.5 1 0.5 1", false},
    {"local t = jx.turtle() t:set_frame(vec3(1, 2, 3), vec3(0, 0, 3), vec3(0, 2, 2))\n"
     "return t:get_heading(), t:get_up(), t:move(1):get_position()", "vec3(0,0,1) vec3(0,1,0) vec3(1,2,4)", false},
    {"local t = jx.turtle() t:set_frame_rel(vec3(0, 0, 1), vec3(5, 0, 0), vec3(1, 1, 0))\n"
     "return t:get_heading(), t:get_up(), t:get_position()", "vec3(1,0,0) vec3(0,1,0) vec3(0,0,1)", false},
    {"local t = jx.turtle() t:move(1)\n"
     "local ok, e = pcall(function() t:set_frame(vec3(0, 0, 0), vec3(0, 0, 0), vec3(0, 1, 0)) end)\n"
     "return e, t:get_position(), t:get_heading()",
     "std::runtime_error: 'set_frame: the heading (0, 0, 0) has no direction' vec3(0,0,1) vec3(0,0,1)", false},
    {"local t = jx.turtle()\n"
     "local ok, e = pcall(function() t:setFrameRel(vec3(0, 0, 0), vec3(0, 1, 0), vec3(0, -2, 0)) end)\n"
     "return e, t:get_up()",
     "std::runtime_error: 'setFrameRel: the up (0, -2, 0) is parallel to the heading (0, 1, 0)' vec3(0,1,0)",
     false},
    {"local t = jx.turtle()\n"
     "local ok, e = pcall(function() t:set_frame(vec3(0, 0, 0), vec3(0, 0, 1), vec3(0/0, 1, 0)) end) return e",
     "std::runtime_error: 'set_frame: (nan, 1, 0) is not a finite up'", false},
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

/* Both examples' tubes, pinned bit for bit as set up (their rings carried
   along each bend with the turtle). */
TEST(TurtleExamples, MeshesKeepEveryBit) {
  const struct {
    const char* name;
    uint64_t digest;
  } rows[] = {{"plant_ex", 11879627974763885605ull}, {"twist_ex", 10505491186525680636ull}};
  for (const auto& r : rows) {
    jx::Universe u(exeFolder() + "/");
    u.addScriptDirectory(exeFolder() + "/scripts/ex/turtle/?.lua");
    ASSERT_NO_THROW(u.loadScript(r.name)) << r.name;
    ASSERT_EQ(u.meshNodes().size(), 1u) << r.name;
    EXPECT_EQ(jxtest::meshDigest(*u.meshNodes().front()->mMesh), r.digest) << r.name;
  }
}

}  // namespace
