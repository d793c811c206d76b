// One rule for every count and index a script gives a command: a number
// that is not whole, or that the command cannot use, is refused naming the
// command and the value, before anything is made or changed; the lowest
// number the command can use is taken.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/common/costlimits.h"
#include "jx/script/bindings.h"
#include "jx/script/bindings_lua.h"
#include "jx/script/interface_walk.h"

namespace {

using namespace jx::limits;

/* The registered commands that take a count: those with an int among the
   parameters of an overload, as luabind lists the candidates when no
   overload matches (a Count reads "int" there). A constructor goes by its
   class's name, as its refusals do. */
std::set<std::string> countTakingCommands(lua_State* L) {
  lua_newtable(L);
  const int callables = lua_gettop(L);
  int n = 0;
  auto keep = [&](const std::string& name, int index) {
    lua_newtable(L);
    lua_pushstring(L, name.c_str());
    lua_setfield(L, -2, "class");
    lua_pushvalue(L, index);
    lua_setfield(L, -2, "f");
    lua_rawseti(L, callables, ++n);
  };
  jxtest::InterfaceWalk walk;
  walk.value = [&](const std::string&, int index) {
    if (luabind::detail::is_class_rep(L, index))
      keep(static_cast<luabind::detail::class_rep*>(lua_touserdata(L, index))->name(), index);
    else if (lua_type(L, index) == LUA_TFUNCTION)
      keep("", index);
  };
  walk.member = [&](luabind::detail::class_rep* crep, const std::string&, int index, bool) {
    if (lua_type(L, index) == LUA_TFUNCTION && lua_tocfunction(L, index) != &luabind::detail::property_tag)
      keep(crep->name(), index);
  };
  jxtest::walkInterface(L, walk);
  lua_pushvalue(L, callables);
  lua_setglobal(L, "callables");
  lua_pop(L, 1);
  const std::string names = jxtest::runLua(L, R"lua(
    local p = newproxy(true)
    local found, list = {}, {}
    for _, c in ipairs(callables) do
      local ok, e = pcall(c.f, p, p, p, p, p, p, p, p)
      local candidates = not ok and type(e) == 'string' and e:match('^No matching overload found, candidates:\n(.*)$')
      for line in (candidates or ''):gmatch('[^\n]+') do
        local name, params = line:match('([%w_]+)%((.*)%)%s*$')
        for param in ((params or '') .. ','):gmatch('([^,]*),') do
          if param == 'int' then found[name == '__init' and c.class or name] = true end
        end
      end
    end
    callables = nil
    for name in pairs(found) do list[#list + 1] = name end
    return table.concat(list, ' ')
  )lua");
  std::set<std::string> set;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = std::min(names.find(' ', at), names.size());
    set.insert(names.substr(at, end - at));
    at = end + 1;
  }
  return set;
}

class Counts : public ::testing::Test {
protected:
  Counts() : L(luaL_newstate()) {
    luaL_openlibs(L);
    EXPECT_EQ(jx::loadLuaBindings(L), 0);
    // What a refused call must leave as it was: a mesh's positions and
    // counts, or how often iso called its function.
    EXPECT_EQ("", jxtest::runLua(L,
      "function text(m)\n"
      "  local t = {}\n"
      "  for v in m:select_all_vertices().all do local p = v.p t[#t + 1] = ('%.17g %.17g %.17g'):format(p.x, p.y, p.z) end\n"
      "  local faces = 0 for _ in m:select_all_faces().all do faces = faces + 1 end\n"
      "  return table.concat(t, ',') .. '|' .. faces\n"
      "end\n"
      "function first(s) for x in s.all do return x end end\n"));
  }
  ~Counts() override { lua_close(L); }

  lua_State* L;
};

TEST_F(Counts, EachCountAndIndexIsWholeAndUsableOrRefusedByName) {
  struct Command {
    const char* setup;  // makes what the call needs; state() gives what must not change
    const char* call;   // X stands for the number
    const char* name;   // the command as the refusal names it
    std::string range;  // what it can use, as the refusal says it
    std::string past;   // the same for a number past every int, NaN and the infinities
    std::vector<const char*> unusable, fractions;
    const char* lowest;  // the lowest number it can use, taken
  };
  const char* const noState = "function state() return '' end";
  const char* const aMesh = "m = sphere() v = first(m:select_all_vertices()) function state() return text(m) end";
  const char* const aFace = "f = cube():select_random_face() function state() return '' end";
  const char* const aMatrix = "M = mat4():set_scale(2) function state() return '' end";
  const char* const aTurtle = "t = jx.turtle() t:begin_cylinder() t:move(1) function state() return t:getNumGC() end";
  const std::string rings = "a ring count (from 1 to " + std::to_string(kMaxTubeRings) + ")";
  const char* const isoCalls =
      "calls = 0 function f() calls = calls + 1 return 0 end function state() return calls end";
  const std::vector<const char*> belowTwo = {"1", "0", "-3"};
  const std::vector<const char*> belowThree = {"2", "1", "0", "-3"};
  const std::vector<const char*> belowZero = {"-1", "-3"};
  const std::vector<const char*> outsideCorners = {"3", "-1"};
  const std::vector<const char*> outsideRows = {"4", "-1"};
  const std::string segments = "a segment count (at least 3, at most " + std::to_string(kMaxConeSegments) + ")";
  const std::string octaves = "an octave count (at least 0, at most " + std::to_string(kMaxOctaves) + ")";
  const std::string grid = "a grid size (at least 2, at most " + std::to_string(kMaxIsoGrid) + ")";
  // Past every int, a count that names no cost limit of its command is
  // refused by the int's own end.
  const std::string passes = "a pass count (at least 0, at most 2147483647)";
  const std::string widths = "a width (at least 1, at most 2147483647)";
  const std::string distances = "an edge distance (at least 0, at most 2147483647)";
  const Command commands[] = {
      {noState, "cone(1, 1, X)", "cone", segments, segments, belowThree, {"8.9", "0.5"}, "3"},
      {noState, "jx.mesh.primitives.cone(1, 0.5, X)", "cone", segments, segments, belowThree,
       {"2.5"}, "3"},
      {noState, "cylinder(X)", "cylinder", segments, segments, belowThree, {"3.5"}, "3"},
      {noState, "jx.mesh.primitives.cylinder(X)", "cylinder", segments, segments, belowThree,
       {"1.5"}, "3"},
      {isoCalls, "iso(X, f)", "iso", grid, grid, belowTwo, {"10.7"}, "2"},
      {aMesh, "m:subdivide(X)", "subdivide", "a pass count (at least 0)", passes, belowZero, {"1.999"}, "0"},
      {aMesh, "m:smoothSubdivide(X)", "smoothSubdivide", "a pass count (at least 0)", passes, belowZero, {"2.5"},
       "0"},
      {aMesh, "m:smooth_subdivide(X)", "smooth_subdivide", "a pass count (at least 0)", passes, belowZero, {"0.5"},
       "0"},
      {aMesh, "jx._extrude(m, v, X, vec3(0, 1, 0), 0.5)", "_extrude", "a width (at least 1)", widths, {"0", "-2"},
       {"1.5"}, "1"},
      {aMesh, "jx._extrude(m, v, X, vec3(0, 1, 0), 0.5, -0.5)", "_extrude", "a width (at least 1)", widths,
       {"0", "-1"}, {"2.5"}, "1"},
      {aMesh, "jx.nloop(m, v, X)", "nloop", "an edge distance (at least 0)", distances, belowZero, {"1.9"}, "0"},
      {aMesh, "jx.getVerticesWithinDistance(m, v, X)", "getVerticesWithinDistance", "an edge distance (at least 0)",
       distances, belowZero, {"0.5"}, "0"},
      {aMesh, "jx.getVerticesAtDistance(m, v, X)", "getVerticesAtDistance", "an edge distance (at least 0)",
       distances, belowZero, {"2.5"}, "0"},
      {aFace, "f:v(X)", "v", "a corner index (from 0 to 2)", "a corner index (from 0 to 2)", outsideCorners, {"2.7"},
       "0"},
      {aFace, "f:getV(X)", "getV", "a corner index (from 0 to 2)", "a corner index (from 0 to 2)", outsideCorners,
       {"0.5"}, "0"},
      {aFace, "jx.pos(f, X, f:v(0))", "pos", "an edge index (from 0 to 2)", "an edge index (from 0 to 2)",
       outsideCorners, {"0.5"}, "0"},
      {aMatrix, "M:get(X, 0)", "get", "a row index (from 0 to 3)", "a row index (from 0 to 3)", outsideRows, {"1.5"},
       "0"},
      {aMatrix, "M:get(0, X)", "get", "a column index (from 0 to 3)", "a column index (from 0 to 3)", outsideRows,
       {"1.5"}, "0"},
      {noState, "frac_sum(0.1, 0.2, 0.3, X, 0.5)", "frac_sum", octaves, octaves, belowZero,
       {"1024.5"}, "0"},
      {noState, "turbulence(0.1, 0.2, 0.3, X, 0.5)", "turbulence", octaves, octaves,
       belowZero, {"3.5"}, "0"},
      {aTurtle, "t:add_point(X)", "add_point", rings, rings, {"0", "-1"}, {"1.5"}, "1"},
      {aTurtle, "t:addPoint(X)", "addPoint", rings, rings, {"100001", "-1"}, {"2.5"}, "1"},
      {aTurtle, "t:end_cylinder(X)", "end_cylinder", rings, rings, {"0", "100001"}, {"0.5"}, "1"},
      {aTurtle, "t:endCylinder(X)", "endCylinder", rings, rings, {"-2", "100001"}, {"1.5"}, "1"},
      // A new turtle has one profile, the circle.
      {aTurtle, "t:set_cross_section(X)", "set_cross_section", "a profile number (from 0 to 0)",
       "a profile number (from 0 to 0)", {"1", "-1"}, {"0.5"}, "0"},
      {aTurtle, "t:setCrossSection(X)", "setCrossSection", "a profile number (from 0 to 0)",
       "a profile number (from 0 to 0)", {"1", "-1"}, {"0.5"}, "0"},
  };
  // Every command whose signature takes a count has its row: a new one
  // joins the table by being registered, or this fails naming it.
  std::set<std::string> rowNames;
  for (const Command& c : commands) rowNames.insert(c.name);
  const std::set<std::string> declared = countTakingCommands(L);
  EXPECT_GT(declared.size(), 10u);
  for (const std::string& name : declared) EXPECT_EQ(rowNames.count(name), 1u) << name << " takes a count and has no row";
  for (const Command& c : commands) {
    const auto with = [&c](const std::string& number) {
      std::string call = c.call;
      call.replace(call.find('X'), 1, number);
      return call;
    };
    // The refusal's text, and whether state() was left as it was.
    const auto tried = [&](const std::string& number) {
      return jxtest::runLua(L, std::string(c.setup) + " local before = state() local ok, e = pcall(function() " +
                                   with(number) + " end) return ok and 'taken' or e, state() == before");
    };
    const std::string refused = std::string("std::runtime_error: '") + c.name + ": ";
    for (const char* n : c.unusable)
      EXPECT_EQ(refused + n + " is not " + c.range + "' true", tried(n)) << with(n);
    for (const char* n : c.fractions) EXPECT_EQ(refused + n + " is not a whole number' true", tried(n)) << with(n);
    for (const auto& n : {std::make_pair("2^31", "2147483648"), std::make_pair("-2^31 - 1", "-2147483649"),
                          std::make_pair("2^31 + 0.5", "2147483648.5"), std::make_pair("1e300", "1e+300"),
                          std::make_pair("0/0", "nan"), std::make_pair("1/0", "inf"), std::make_pair("-1/0", "-inf")})
      EXPECT_EQ(refused + n.second + " is not " + c.past + "' true", tried(n.first)) << with(n.first);
    EXPECT_EQ("taken", jxtest::runLua(L, std::string(c.setup) + " " + with(c.lowest) + " return 'taken'"))
        << with(c.lowest);
  }
}

/* What the numbers they now refuse used to do, and what the lowest numbers
   they take give: a cone of three segments has its rings and faces; a mesh
   passed 0 passes, ring 0 of a vertex and an octave count of 0 are as the
   commands have always given them. */
TEST_F(Counts, TheLowestCountsGiveWhatTheyAlwaysGave) {
  jxtest::checkCases(L, {
    {"local m = cylinder(3) local n = 0 for _ in m:select_all_vertices().all do n = n + 1 end\n"
     "local k = 0 for _ in m:select_all_faces().all do k = k + 1 end return n, k", "8 12", false},
    {"local m = cube() local before = text(m) m:subdivide(0) m:smooth_subdivide(0) return text(m) == before", "true",
     false},
    {"local m = cube() local v = first(m:select_all_vertices()) local n = 0\n"
     "for u in jx.nloop(m, v, 0).all do n = n + 1 assert(u == v) end\n"
     "for u in jx.getVerticesAtDistance(m, v, 0).all do n = n + 1 assert(u == v) end return n", "2", false},
    {"return frac_sum(0.3, 0.6, 0.2, 0, 0.5) == noise(0.3, 0.6, 0.2)", "true", false},
    {"local n = 0 local m = iso(2, function() n = n + 1 return 1 end) return n, first(m:select_all_faces()) == nil",
     "8 true", false},
  });
}

}  // namespace
