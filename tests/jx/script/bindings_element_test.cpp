// The element handles, cursors, element sets and mesh operators as scripts
// see them: names, properties that copy, operators, iteration that keeps its
// set alive, and every refusal as a script error, also once the mesh is
// collected.

#include <cstring>
#include <string>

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

TEST_F(Elements, Vertex) {
  jxtest::checkCases(L, {
    {"local v = cube():selectRandomVertex()\n"
     "v:set_pos(1, 2, 3) local a = v:get_pos() v:setPos(vec3(4, 5, 6)) return a, v:getPos(), v.p", "vec3(1,2,3) vec3(4,5,6) vec3(4,5,6)", false},
    // p, n and c hand out copies: changing one moves nothing.
    {"local v = cube():select_random_vertex() v.p = vec3(1, 1, 1) v.p.x = 9 local q = v.p q.y = 9 return v.p",
     "vec3(1,1,1)", false},
    {"local v = cube():select_random_vertex() v.n = vec3(1, 0, 0)", "error: property 'n' is read only", false},
    {"local v = cube():select_random_vertex() v:set_colour(1.5, -0.5, 2) local a = v:get_colour()\n"
     "v.c = vec3(0, 1, 0.5) v.c.r = 1 return a, v.c, v:getColour()",
     "vec3(1,0,1) vec3(0,1,0.498039) vec3(0,1,0.498039)", false},
    {"local v = cube():select_random_vertex() v:setColour(vec3(1, 0.5, 0)) v:setUV(0.5, 0.25) v:set_uv(1, 1)\n"
     "return select('#', v:set_colour(vec3(1, 1, 1))), v.valid", "0 true", false},
    {"local m = octahedron() local v = m:select_random_vertex() m:sync() local n = v.n v:calculate_normal() v:calculateNormal()\n"
     "return math.abs(length(v:get_n()) - 1) < 1e-12, math.abs(dot(v:getN(), n) - 1) < 1e-12", "true true", false},
    {"local m = cube() local v = m:select_random_vertex() local f = v:get_adjacent_face()\n"
     "return f.valid, v:getAdjacentFace() == f, rawequal(v:getAdjacentFace(), f)", "true true false", false},
    {"local s = cube():select_all_vertices() local it = s.all local a, b = it(), it()\n"
     "return a == a, a == b, tostring(a) == tostring(a), tostring(a):match('^VertexProxy %(Vertex@0x%x+%)$') ~= nil",
     "true false true true", false},
    {"cube():select_random_vertex():set_pos(1, 2)", "error: No matching overload found, candidates:\n", true},
  });
}

/* Every way a script sets a position refuses a coordinate that is NaN or
   infinite, in any place, with the position it was given; the vertex keeps
   its own. */
TEST_F(Elements, NonFinitePositionsAreRefused) {
  const char* const sets[] = {"v.p = vec3(X, Y, Z)",  "v:set_pos(vec3(X, Y, Z))", "v:setPos(vec3(X, Y, Z))",
                              "v:set_pos(X, Y, Z)", "v:setPos(X, Y, Z)"};
  struct Value {
    const char* lua;
    const char* text;
  };
  const Value values[] = {{"0/0", "nan"}, {"-(0/0)", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}};
  for (const char* set : sets)
    for (const Value& value : values)
      for (int axis = 0; axis < 3; ++axis) {
        std::string call = set;
        const char* const coordinates[] = {"0.5", "-2", "3"};
        std::string expected = "false std::runtime_error: 'vertex: (0.5, -2, 3) is not a finite position' ";
        for (int k = 0; k < 3; ++k) {
          call.replace(call.find("XYZ"[k]), 1, k == axis ? value.lua : coordinates[k]);
          if (k == axis) expected.replace(expected.find(coordinates[k]), std::strlen(coordinates[k]), value.text);
        }
        const std::string code = "local m = cube() local v = m:select_random_vertex() v.p = vec3(1, 2, 4)\n"
                                 "local ok, e = pcall(function() " + call + " end) return ok, e, v.p";
        EXPECT_EQ(expected + "vec3(1,2,4)", jxtest::runLua(L, code)) << code;
      }
  // Finite extremes are positions like any other.
  jxtest::checkCases(L, {
    {"local v = cube():select_random_vertex() v.p = vec3(1e308, -1e308, 5e-324) return v.p",
     "vec3(1e+308,-1e+308,4.94066e-324)", false},
  });
}

/* A texture coordinate that is NaN or infinite is refused in the words of
   a position, in either spelling; finite extremes are coordinates like any
   other. */
TEST_F(Elements, NonFiniteTextureCoordinatesAreRefused) {
  jxtest::checkCases(L, {
    {"local v = cube():select_random_vertex() local ok, e = pcall(function() v:set_uv(0/0, 0) end) return ok, e",
     "false std::runtime_error: 'vertex: (nan, 0) is not a finite texture coordinate'", false},
    {"local v = cube():select_random_vertex() local ok, e = pcall(function() v:setUV(math.huge, 1) end) return ok, e",
     "false std::runtime_error: 'vertex: (inf, 1) is not a finite texture coordinate'", false},
    {"local v = cube():select_random_vertex() local ok, e = pcall(function() v:set_uv(0.5, -math.huge) end) return ok, e",
     "false std::runtime_error: 'vertex: (0.5, -inf) is not a finite texture coordinate'", false},
    {"local v = cube():select_random_vertex() return pcall(function() v:set_uv(1e308, -1e308) end)", "true", false},
  });
}

TEST_F(Elements, Face) {
  jxtest::checkCases(L, {
    {"local f = cube():select_random_face() local a, b = f:v(0), f:getV(0)\n"
     "return a == b, rawequal(a, b), f:v(1) == a, f.valid", "true false false true", false},
    {"local f = cube():select_random_face() f:calculate_normal() f:calculateNormal() return math.abs(length(f.n) - 1) < 1e-12, f:get_n() == f:getN()",
     "true true", false},
    {"local f = cube():select_random_face() return tostring(f):match('^FaceProxy %(Face@0x%x+%)$') ~= nil", "true", false},
    {"cube():select_random_face():v(3)", "error: std::runtime_error: 'v: 3 is not a corner index (from 0 to 2)'",
     false},
    {"cube():select_random_face():getV(-1)",
     "error: std::runtime_error: 'getV: -1 is not a corner index (from 0 to 2)'", false},
    {"return cube():select_random_face().v", "function: ", true},
    {"local f = cube():select_random_face() f.n = vec3()", "error: property 'n' is read only", false},
  });
}

TEST_F(Elements, Pos) {
  jxtest::checkCases(L, {
    {"local f = octahedron():select_random_face() local v = f:v(1)\n"
     "local p = jx.pos(f, v) local q = jx.pos(f, v) p:flip_v() p:flipV() return p == q, p.e, p.v == v, p.f == f",
     "true 0 true true", false},
    {"local f = octahedron():select_random_face() local p = jx.pos(f, 2, f:v(2)) local c = jx.pos(p)\n"
     "c:flip_e() local e1 = c.e c:flipE() c:flip_f() local far = c.f c:flipF()\n"
     "return e1, c == p, far == f, rawequal(c, p), tostring(c) ~= tostring(p), tostring(p):sub(1, 4)",
     "1 true false false true Pos@", false},
    {"local f = octahedron():select_random_face() jx.pos(f, 1, f:v(0))", "error: c-string: 'pos: vertex does not fit the face'", false},
    {"local f = octahedron():select_random_face() jx.pos(f, 7, f:v(0))",
     "error: std::runtime_error: 'pos: 7 is not an edge index (from 0 to 2)'", false},
    {"local f = octahedron():select_random_face() jx.pos(f, cube():select_random_vertex())",
     "error: c-string: 'pos: vertex does not fit the face'", false},
    {"jx.pos(nil, cube():select_random_vertex())", "error: No matching overload found, candidates:\n", true},
    {"jx.pos()", "error: No matching overload found, candidates:\n", true},
    {"local p = jx.pos(cube():select_random_face(), cube():select_random_face():v(0)) p.e = 1", "error: ", true},
  });
}

TEST_F(Elements, SetsIterateInOrderAndKeepTheirSet) {
  jxtest::checkCases(L, {
    // The set is held only by the loop: the collector runs on every step.
    {"local m = cube() local n, same = 0, true local first = m:select_all_vertices()\n"
     "local it = first.all\n"
     "for v in m:select_all_vertices().all do collectgarbage() n = n + 1 same = same and v == it() end\n"
     "return n, same, it()", "8 true nil", false},
    {"local s = cube():select_all_vertices() local a = 0 for v in s.verts do a = a + 1 end\n"
     "local b = 0 for v in s.verts do b = b + 1 end return a, b", "8 8", false},
    {"local s = icosahedron():select_all_faces() local a, b = 0, 0 for f in s.all do a = a + 1 end\n"
     "for f in s.faces do b = b + 1 collectgarbage() end return a, b", "20 20", false},
    {"local it = cube():select_all_faces().faces collectgarbage() collectgarbage() local n = 0\n"
     "while it() do n = n + 1 end return n", "12", false},
    {"return tostring(cube():select_all_vertices()):sub(1, 9)", "vertexset", false},
  });
}

/* A set, and an iterator made from it, hold their mesh: a loop over the
   set of a mesh that nothing else holds reads every element, with the
   collector running on every step. */
TEST_F(Elements, SetsKeepTheirMeshAlive) {
  jxtest::checkCases(L, {
    {"local n, ok = 0, true\n"
     "for v in sphere():select_all_vertices().all do collectgarbage() local p = v.p n = n + 1\n"
     "  ok = ok and math.abs(length(p) - 1) < 1e-9 end\n"
     "return n, ok", "642 true", false},
    {"local n, ok = 0, true\n"
     "for f in icosahedron():select_all_faces().faces do collectgarbage() f:calculate_normal() n = n + 1\n"
     "  ok = ok and math.abs(length(f.n) - 1) < 1e-12 end\n"
     "return n, ok", "20 true", false},
    // The ring queries' sets too.
    {"local counts = {}\n"
     "for _, query in ipairs({jx.nloop, jx.getVerticesWithinDistance, jx.getVerticesAtDistance}) do\n"
     "  local function ring() local m = icosahedron() return query(m, m:select_all_vertices().all(), 1) end\n"
     "  local n = 0 for v in ring().all do collectgarbage() local p = v.p n = n + 1 end counts[#counts + 1] = n\n"
     "end\n"
     "return unpack(counts)", "5 6 5", false},
    // A set kept alone keeps its handles good.
    {"local s = sphere():select_all_vertices() collectgarbage() collectgarbage()\n"
     "local n = 0 for v in s.verts do n = n + (v.valid and 1 or 0) end return n", "642", false},
    // A handle kept past the loop, once nothing holds its mesh, says so.
    {"local function last() local l for v in sphere():select_all_vertices().all do l = v end return l end\n"
     "local v = last() collectgarbage() collectgarbage() return v.valid", "false", false},
    {"local function last() local l for f in cube():select_all_faces().all do l = f end return l end\n"
     "local f = last() collectgarbage() collectgarbage() return f.n",
     "error: c-string: 'Accessing a handle whose mesh no longer exists'", false},
  });
}

/* Meshes are still freed: of a thousand such loops, each keeping its last
   handle, no mesh is left once the loops and sets are collected (and the
   leak detector of the sanitizer build finds nothing at exit). */
TEST_F(Elements, LoopsOverTemporaryMeshesLeaveNoMesh) {
  EXPECT_EQ("1000 0", jxtest::runLua(L,
      "local kept = {}\n"
      "for i = 1, 1000 do\n"
      "  local function one() local l for v in sphere():select_all_vertices().all do local p = v.p l = v end return l end\n"
      "  kept[i] = one()\n"
      "end\n"
      "collectgarbage() collectgarbage()\n"
      "local alive = 0 for _, v in ipairs(kept) do if v.valid then alive = alive + 1 end end\n"
      "return #kept, alive"));
}

TEST_F(Elements, ManySelectionsStayBounded) {
  ASSERT_EQ("ok", jxtest::runLua(L, "m = sphere() for i = 1, 1000 do m:select_all_vertices() collectgarbage() end return 'ok'"));
  EXPECT_LT(global("m")->_vpl().size(), 6u * 642);
}

TEST_F(Elements, Operators) {
  jxtest::checkCases(L, {
    {"local m = icosahedron() local v = m:select_random_vertex() local p = v.p\n"
     "jx._extrude(m, v, 1, vec3(0, 1, 0), 0.5) local n = 0 for _ in m:select_all_vertices().all do n = n + 1 end\n"
     "return n, v.p == p + vec3(0, 0.5, 0)", "17 true", false},
    {"local m = octahedron() local v = m:select_random_vertex() local p = v.p\n"
     "jx._extrude(m, v, 1, vec3(0, 0, 2), 0.5, -1) return v.p == p + vec3(0, 0, 1)", "true", false},
    // The three-argument form goes along the stored normal: sync first.
    {"local function run(sync)\n"
     "  local m = octahedron() local v = m:select_all_vertices().all() local n0 = v.n\n"
     "  local u = v:get_adjacent_face():v(0) if u == v then u = v:get_adjacent_face():v(1) end\n"
     "  u.p = u.p + vec3(0.3, 0.2, 0.1) if sync then m:sync() end\n"
     "  local before = v.p jx._extrude(m, v, 0.5) return distance((v.p - before) * 2, n0) < 1e-12\n"
     "end\n"
     "return run(false), run(true)", "true false", false},
    {"local m = octahedron() local f = m:select_random_face() local p = jx.pos(f, f:v(0)) local q = jx.pos(p)\n"
     "jx.split_edge(m, p) jx.splitEdge(m, q)", "error: c-string: 'Stale pos: make it again from handles'", false},
    {"local m = octahedron() local f = m:select_random_face() local p = jx.pos(f, f:v(0)) jx.split_edge(m, p)\n"
     "local n = 0 for _ in m:select_all_faces().all do n = n + 1 end return n, f.valid", "10 false", false},
    {"local m = icosahedron() local v = m:select_random_vertex() local n = 0\n"
     "for u in jx.nloop(m, v, 1).all do n = n + 1 end\n"
     "local w = 0 for u in jx.getVerticesWithinDistance(m, v, 1).all do w = w + 1 end\n"
     "local a = 0 for u in jx.getVerticesAtDistance(m, v, 2).verts do a = a + 1 end return n, w, a", "5 6 5", false},
    {"return jx.get_vertices_at_distance, jx.extrude, jx.n_loop", "nil nil nil", false},
  });
}

/* Every refusal is a "c-string" script error, also for handles and cursors
   whose mesh the collector took, which say so. */
/* What the reference says of the operators, as a script would use it: the
   projecting extrusion multiplies the patch's offsets from v by 1 + scale
   (here the rim of the top face's centre, 0.5 from it at the start); both
   operators return nothing, and the new vertex of a split is the mesh's
   last, halfway along the edge of f that ends at v. */
TEST_F(Elements, OperatorsDoWhatTheReferenceSays) {
  const char* const rim =
      "local function rim(scale)\n"
      "  local m = cube() m:subdivide(2) local c\n"
      "  for v in m:select_all_vertices().all do if v.p == vec3(0, 1, 0) then c = v end end\n"
      "  local results = select('#', jx._extrude(m, c, 1, vec3(0, 1, 0), 0.25, scale))\n"
      "  local far = 0 for v in m:select_all_vertices().all do\n"
      "    if v.p.y == 1.25 then far = math.max(far, math.abs(v.p.x)) end end\n"
      "  return results .. ' ' .. far\n"
      "end\n";
  jxtest::checkCases(L, {
    {(std::string(rim) + "return rim(0), rim(0.5), rim(-0.5), rim(-1)").c_str(), "0 0.5 0 0.75 0 0.25 0 0", false},
    {"local m = cube() local f = m:select_random_face() local a, b = f:v(2).p, f:v(0).p\n"
     "local results = select('#', jx.split_edge(m, jx.pos(f, f:v(0))))\n"
     "local last for v in m:select_all_vertices().all do last = v end\n"
     "return results, last.p == (a + b) * 0.5", "0 true", false},
  });
}

TEST_F(Elements, Refusals) {
  ASSERT_EQ("ok", jxtest::runLua(L,
      "do local m = cube() gv = m:select_random_vertex() gf = m:select_random_face() gp = jx.pos(gf, gf:v(0)) end\n"
      "collectgarbage() collectgarbage() return 'ok'"));
  const std::string invalid = "error: c-string: 'Accessing a handle whose mesh no longer exists'";
  const std::string stale = "error: c-string: 'Stale pos: make it again from handles'";
  const std::string other = "error: c-string: 'Handle belongs to another mesh'";
  jxtest::checkCases(L, {
    {"return gv.valid, gf.valid, gv == gv, tostring(gv), tostring(gf)",
     "false false true VertexProxy (Vertex@0) FaceProxy (Face@0)", false},
    {"return gv.p", invalid.c_str(), false},
    {"gv.p = vec3()", invalid.c_str(), false},
    {"gv:set_colour(1, 1, 1)", invalid.c_str(), false},
    {"return gv:get_adjacent_face()", invalid.c_str(), false},
    {"return gf:v(0)", invalid.c_str(), false},
    {"return gf.n", invalid.c_str(), false},
    {"return jx.pos(gf, gv)", invalid.c_str(), false},
    {"gp:flip_v()", stale.c_str(), false},
    {"gp:flip_f()", stale.c_str(), false},
    {"return gp.v", stale.c_str(), false},
    {"return gp.f", stale.c_str(), false},
    {"return gp.e", "2", false},
    {"jx.split_edge(cube(), gp)", stale.c_str(), false},
    {"jx._extrude(cube(), gv, 0.5)", invalid.c_str(), false},
    {"jx.nloop(cube(), gv, 1)", invalid.c_str(), false},
    {"jx._extrude(cube(), cube():select_random_vertex(), 1, vec3(0, 1, 0), 1)", other.c_str(), false},
    // A face split away from a mesh that lives on.
    {"local m = octahedron() local f = m:select_random_face() jx.split_edge(m, jx.pos(f, f:v(0))) return f.n",
     "error: c-string: 'Accessing invalid proxy!'", false},
    {"jx.getVerticesAtDistance(cube(), cube():select_random_vertex(), 1)", other.c_str(), false},
    {"local m = cube() local f = m:select_random_face() jx.split_edge(cube(), jx.pos(f, f:v(0)))", other.c_str(), false},
    {"local m = cube() local f = m:select_random_face() local p = jx.pos(f, f:v(0)) m:subdivide(1) p:flip_e()", stale.c_str(), false},
    {"local m = cube() local v = m:select_random_vertex() jx._extrude(m, v, 0, vec3(0, 1, 0), 1)",
     "error: std::runtime_error: '_extrude: 0 is not a width (at least 1)'", false},
    {"local m = cube() local v = m:select_random_vertex() jx._extrude(m, v, 1, vec3(0, 0, 0), 1, 0)",
     "error: c-string: 'Extrude: direction must not be zero'", false},
    {"local m = cube() local v = m:select_random_vertex() jx._extrude(m, v, 1, vec3(0, 0/0, 0), 1)",
     "error: c-string: 'Extrude: direction must be finite'", false},
    {"local m = octahedron() local v = m:select_random_vertex() jx._extrude(m, v, 2, vec3(0, 1, 0), 1)",
     "error: c-string: 'Edge loop is either not connected or not closed.'", false},
  });
}

}  // namespace
