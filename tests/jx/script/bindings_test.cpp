// The binding conventions as scripts see them, in a plain Lua state with the
// script interface: texts of tostring, operators, overload and property
// errors, the setters that return their own matrix, nil refused where a mesh
// is expected, and the error text of every kind of native exception.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "jx/script/bindings.h"
#include "jx/script/bindings_lua.h"

namespace {

using jxtest::Case;

void throwLogic() { throw std::out_of_range("index 9"); }
void throwRuntime() { throw std::runtime_error("it failed"); }
void throwException() { throw std::bad_alloc(); }
void throwCString() { throw "Edge loop is either not connected or not closed."; }
void throwInt() { throw 42; }

class Bindings : public ::testing::Test {
protected:
  Bindings() : L(luaL_newstate()) {
    luaL_openlibs(L);
    EXPECT_EQ(jx::loadLuaBindings(L), 0);
    // Natives that throw each kind of exception, beside the real interface.
    luabind::module(L, "throwing")[
      luabind::def("logic", &throwLogic),
      luabind::def("runtime", &throwRuntime),
      luabind::def("exception", &throwException),
      luabind::def("cstring", &throwCString),
      luabind::def("int", &throwInt)
    ];
  }
  ~Bindings() override { lua_close(L); }

  lua_State* L;
};

TEST_F(Bindings, Vec3) {
  jxtest::checkCases(L, {
    {"return tostring(vec3(1,2,3))", "vec3(1,2,3)", false},
    {"return vec3(1,2,3) == vec3(1,2,3), vec3(1,2,3) == vec3(1,2,4)", "true false", false},
    {"return vec3()", "vec3(0,0,0)", false},
    {"return vec3(1,2,3) * 2, vec3(1,2,3) / 2", "vec3(2,4,6) vec3(0.5,1,1.5)", false},
    {"return vec3(1,2,3) + vec3(1,1,1), vec3(1,2,3) - vec3(1,1,1), -vec3(1,2,3)",
     "vec3(2,3,4) vec3(0,1,2) vec3(-1,-2,-3)", false},
    // The class object must be the left operand.
    {"return 2 * vec3(1,2,3)", "error: No matching overload found, candidates:\n", true},
    {"local v = vec3(1,2,3) v.r = 7 v.z = 9 return v.x, v.g, v.b, v", "7 2 9 vec3(7,2,9)", false},
    {"local v = vec3(3,0,4) return select('#', v:normalise()), v", "0 vec3(0.6,0,0.8)", false},
    {"return vec3(1,2)", "error: No matching overload found, candidates:\n", true},
  });
}

TEST_F(Bindings, Mat4SettersReturnTheirOwnMatrix) {
  jxtest::checkCases(L, {
    {"local m = mat4() local r = m:set_translate(1,2,3) return rawequal(r, m), m:get(0,3), m:get(2,3)",
     "true 1 3", false},
    // Setters replace: chaining leaves a pure scale, and it is still m.
    {"local m = mat4() local r = m:set_translate(1,2,3):set_scale(2)\n"
     "return rawequal(r, m), m == mat4():set_scale(2,2,2), m:get(0,3), m:get(0,0), m:get(3,3)",
     "true true 0 2 1", false},
    // A new matrix kept only through a setter's result stays alive.
    {"local m = mat4():setScale(vec3(1,2,3)) collectgarbage() collectgarbage() return m:get(1,1)", "2", false},
    {"local m = mat4() return select('#', m:set(vec3(1,0,0), vec3(0,1,0), vec3(0,0,1))), m == mat4():set_scale(1)",
     "0 true", false},
    {"local m = mat4() return rawequal(m:set_basis(vec3(1,0,0), vec3(0,1,0), vec3(0,0,1)), m)", "true", false},
    {"local m = mat4() return rawequal(m:setRotate(vec3(1,0,0), vec3(0,1,0)), m), rawequal(m:setRotateRad(1, 0,0,1), m)",
     "true true", false},
    {"local m = mat4():set_rotate_rad(math.pi/2, 0, 0, 1)\n"
     "local a, b = m * vec3(1,0,0), vec3(1,0,0) * m\n"
     "return string.format('%.6f %.6f %.6f | %.6f %.6f %.6f', a.x, a.y, a.z, b.x, b.y, b.z)",
     "0.000000 1.000000 0.000000 | 0.000000 -1.000000 0.000000", false},
    {"return mat4():set_scale(1)", "mat4\n1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n", false},
    {"local a, b = mat4():set_scale(2), mat4():set_translate(1,2,3) local p = a * b\n"
     "return p:get(0,3), (a + a):get(0,0), (a - a):get(0,0), (-a):get(1,1), (a * 3):get(2,2)",
     "2 4 0 -2 6", false},
    {"return mat4():get(4, 0)", "error: std::runtime_error: 'get: 4 is not a row index (from 0 to 3)'", false},
  });
}

TEST_F(Bindings, Quat) {
  jxtest::checkCases(L, {
    {"return quat()", "vec3(1,0,0) @ 0deg", false},
    {"return quat(vec3(0,0,1), math.pi/2)", "vec3(0,0,1) @ 90deg", false},
    {"return quat(1, 0, 0, 0), quat(vec3(1,0,0), vec3(1,0,0))", "vec3(1,0,0) @ 0deg vec3(1,0,0) @ 0deg", false},
    {"local v = quat(vec3(0,0,1), math.pi/2) * vec3(1,0,0)\n"
     "return string.format('%.6f %.6f %.6f', v.x, v.y, v.z)", "0.000000 1.000000 0.000000", false},
    // q1 * q2 rotates by q1 first.
    {"local v = (quat(vec3(0,0,1), math.pi/2) * quat(vec3(1,0,0), math.pi/2)) * vec3(1,0,0)\n"
     "return string.format('%.6f %.6f %.6f', v.x, v.y, v.z)", "0.000000 0.000000 1.000000", false},
    {"local q = quat(mat4():set_rotate_rad(math.pi/2, 0, 1, 0)) return q", "vec3(0,1,0) @ 90deg", false},
    {"return quat(vec3(1,0,0), vec3(0,1,0), vec3(0,0,1)), quat(0, 0, 0)", "vec3(1,0,0) @ 0deg vec3(1,0,0) @ 0deg", false},
    {"return (quat() * 2).x", "nil", false},
    {"return quat(vec3(1,0,0))", "error: No matching overload found, candidates:\n", true},
  });
}

TEST_F(Bindings, GlobalFunctionsTakeTheirArgumentsInOrder) {
  jxtest::checkCases(L, {
    {"return noise(1), noise(1, 2), noise(1, 2, 3)", "0 0 0", false},
    {"return noise(0.3, 0.2) == noise(0.3, 0.2, 0), noise(0.3) == noise(0.3, 0, 0)", "true true", false},
    {"return frac_sum(1, 2, 3, 4, 0.5), turbulence(1, 2, 3, 4, 0.5)", "0 0", false},
    {"local r = random() return r >= 0 and r <= 1, random(2, 2), randomN(5, 0), gauss(5, 0)", "true 2 5 5", false},
    {"return sign(-3), sqr(3), inv_sqrt(4), gamma(2, 4), bias(0.5, 0.3), gain(0.5, 0.3)", "-1 9 0.5 2 0.3 0.3", false},
    {"return smoothstep(0, 1, 0.5), pulse(0, 1, 0.5), pulse(0, 1, 1), step(1, 1), step(1, 0.5)", "0.5 1 0 1 0", false},
    {"return clamp(5, 0, 1), clamp(0.5, 1, 0), mix(0, 10, 0.25), lerp(0, 10, 0.5)", "1 0 2.5 5", false},
    {"return math.abs(get_ellipse_area(2, 1, -1)) < 1e-9, find_ellipse_h(2, 1, -5), get_angle_from_h(1, 2, 0) == 0",
     "true 0 true", false},
    {"return lerp(vec3(0,0,0), vec3(2,4,6), 0.5), slerp(vec3(2,0,0), vec3(0,3,0), 0)", "vec3(1,2,3) vec3(1,0,0)", false},
    {"return normalise(vec3(0,0,5)), cross(vec3(1,0,0), vec3(0,1,0)), dot(vec3(1,2,3), vec3(4,5,6))",
     "vec3(0,0,1) vec3(0,0,1) 32", false},
    {"return distance(vec3(1,1,1), vec3(1,4,5)), length(vec3(3,4,0))", "5 5", false},
    {"return noise('a')", "error: No matching overload found, candidates:\n", true},
  });
}

TEST_F(Bindings, MeshAndPrimitives) {
  jxtest::checkCases(L, {
    {"return tostring(cube())", "mesh 0x", true},
    {"local m = cube() local c = m:clone() return rawequal(m, c), tostring(c) ~= tostring(m)", "false true", false},
    {"local m = icosahedron() m:sync() m:subdivide(1) m:smooth_subdivide(1) m:apply_transform(mat4():set_scale(2))\n"
     "m:smoothSubdivide(0) m:applyTransform(mat4():set_scale(1)) return 'ok'", "ok", false},
    {"return type(tetrahedron()), type(octahedron()), type(dodecahedron()), type(sphere()), type(cone(1, 0, 8)), type(cylinder(8))",
     "userdata userdata userdata userdata userdata userdata", false},
    {"local p = jx.mesh.primitives return type(p.cube()), type(p.tetrahedron()), type(p.octahedron()), type(p.dodecahedron()),\n"
     "  type(p.icosahedron()), type(p.sphere()), type(p.cone(1, 0.5, 8)), type(p.cylinder(8))",
     "userdata userdata userdata userdata userdata userdata userdata userdata", false},
    {"return jx.mesh.primitives.iso", "error: no static 'iso' in class 'primitives'", false},
    {"return type(iso(3, function(x, y, z) return x + y + z end))", "userdata", false},
    {"return tostring(jx.mesh.load('/nonexistent/no.ply')):sub(1, 5)", "mesh ", false},
    // No script constructors for meshes and universes.
    {"return jx.mesh()", "error: ", true},
    {"return jx.universe()", "error: ", true},
  });
}

/* A Lua string may hold a NUL byte, where the system ends a file name: a
   load judged the whole name (the OBJ importer by its suffix) and then
   opened the file that the part before the byte names. Such a name is
   refused, naming the command and the file it would have opened; the
   same file loads by its own name. */
TEST_F(Bindings, FileNamesHoldingANulByteAreRefused) {
  char folder[] = "/tmp/jexa-nul-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string a = std::string(folder) + "/a";
  std::ofstream(a) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  std::ofstream(a + ".obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string refused = "error: std::runtime_error: 'load: the file name \"";
  const std::string opens = "\" holds a NUL byte, where the system ends a name (it would open \"";
  const std::string vertices = "local n = 0 for _ in m:select_all_vertices().all do n = n + 1 end return n";
  jxtest::checkCases(L, {
    {("return jx.mesh.load('" + a + "\\0b.obj')").c_str(), (refused + a + "\\0b.obj" + opens + a + "\")'").c_str(), false},
    {("local load = jx.mesh.load return load('" + a + ".obj\\0')").c_str(),
     (refused + a + ".obj\\0" + opens + a + ".obj\")'").c_str(), false},
    {("local m = jx.mesh.load('" + a + ".obj') " + vertices).c_str(), "3", false},
  });
  std::remove((a + ".obj").c_str());
  std::remove(a.c_str());
  rmdir(folder);
}

/* A cone radius that is NaN or infinite is refused before anything is
   built, under either name of the factory, naming the value and the radius. */
TEST_F(Bindings, ConeRadiiThatAreNotFiniteAreRefused) {
  const char* const calls[] = {"cone(X, 0.5, 16)", "cone(1, X, 16)", "jx.mesh.primitives.cone(X, 0, 8)",
                               "jx.mesh.primitives.cone(0, X, 8)"};
  struct Value {
    const char* lua;
    const char* text;
  };
  const Value values[] = {{"0/0", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}};
  for (const char* c : calls)
    for (const Value& v : values) {
      std::string call = c;
      const size_t at = call.find('X');
      const char* radius = call[at - 1] == '(' ? "r1" : "r2";
      call.replace(at, 1, v.lua);
      const std::string expected =
          std::string("error: std::runtime_error: 'cone: ") + v.text + " is not a finite radius (" + radius + ")'";
      EXPECT_EQ(expected, jxtest::runLua(L, call)) << call;
    }
  // Finite radii build as before, negative and huge ones too.
  const char* const count = "local function count(s) local n = 0 for _ in s.all do n = n + 1 end return n end\n";
  jxtest::checkCases(L, {
    {(std::string(count) + "return count(cone(1e300, -0.5, 16):select_all_vertices()), "
                           "count(jx.mesh.primitives.cone(0, -2, 8):select_all_faces())").c_str(),
     "34 16", false},
  });
}

/* What iso refuses a script sees with its text; samples beyond single
   precision build the surface with finite vertices. */
TEST_F(Bindings, IsoSamples) {
  jxtest::checkCases(L, {
    {"iso(4, function() return 'a' end)",
     "error: std::runtime_error: 'iso: the function returned a string at (-1, -1, -1), not a number'", false},
    {"iso(4, function() end)",
     "error: std::runtime_error: 'iso: the function returned nil at (-1, -1, -1), not a number'", false},
    {"iso(3, function(x, y, z) if y > -1 then return 0/0 end return 1 end)",
     "error: std::runtime_error: 'iso: the function returned nan at (-1, 0, -1), neither inside nor outside'", false},
    {"local n, bad = 0, 0\n"
     "for v in iso(8, function(x, y, z) return (x*x + y*y + z*z - 0.5) * 1e300 end):select_all_vertices().all do\n"
     "  local p = v.p n = n + 1\n"
     "  for _, c in ipairs({p.x, p.y, p.z}) do if c ~= c or math.abs(c) == 1/0 then bad = bad + 1 end end\n"
     "end return n > 0, bad", "true 0", false},
  });
}

/* Commands whose cost grows with an argument refuse what would take the
   machine's memory or minutes, before they start; the refusal changes
   nothing. */
TEST_F(Bindings, CostLimits) {
  const char* const count = "local function count(s) local n = 0 for _ in s.all do n = n + 1 end return n end\n";
  jxtest::checkCases(L, {
    {"cube():subdivide(11)", "error: c-string: 'Mesh: Subdivision would make more than 12 million faces!'", false},
    // 12.6 million faces: the first count of cube faces past the limit.
    {"cube():subdivide(10)", "error: c-string: 'Mesh: Subdivision would make more than 12 million faces!'", false},
    {"sphere():smooth_subdivide(2^31 - 1)", "error: c-string: 'Mesh: Subdivision would make more than 12 million faces!'", false},
    {(std::string(count) + "local m = cube() pcall(m.smoothSubdivide, m, 30) return count(m:select_all_faces())").c_str(),
     "12", false},
    // Without faces every pass is the same nothing: done once.
    {"local m = iso(2, function() return 1 end) m:subdivide(2^31 - 1) return 'done'", "done", false},
    {"cylinder(2400001)", "error: c-string: 'Cylinder: Too many segments (at most 2400000)!'", false},
    {"jx.mesh.primitives.cone(1, 0, 2^31 - 1)", "error: c-string: 'Cone: Too many segments (at most 2400000)!'", false},
    {"local calls = 0 local ok, e = pcall(iso, 201, function() calls = calls + 1 return 0 end) return e, calls",
     "c-string: 'Iso: Grid too large (at most 200)!' 0", false},
    {"frac_sum(0.5, 0.5, 0.5, 1025, 0.5)", "error: std::runtime_error: 'frac_sum: more than 1024 octaves'", false},
    {"turbulence(0.5, 0.5, 0.5, 1025, 0.5)", "error: std::runtime_error: 'turbulence: more than 1024 octaves'",
     false},
    {"turbulence(0.5, 0.5, 0.5, 2^31 - 1, 0.5)", "error: std::runtime_error: 'turbulence: more than 1024 octaves'",
     false},
    {"local t = jx.turtle() t:begin_cylinder() t:move(1):add_point(100001)",
     "error: std::runtime_error: 'add_point: 100001 is not a ring count (from 1 to 100000)'", false},
    {"local t = jx.turtle() t:begin_cylinder() t:move(1) t:end_cylinder(2^31 - 1)",
     "error: std::runtime_error: 'end_cylinder: 2147483647 is not a ring count (from 1 to 100000)'", false},
    // Ring walks end with the mesh.
    {(std::string(count) + "local m = cube() local v = m:select_random_vertex()\n"
      "return count(jx.getVerticesWithinDistance(m, v, 2^31 - 1)), count(jx.nloop(m, v, 2^31 - 1))").c_str(),
     "8 0", false},
  });
}

/* Every command that writes positions into a mesh or a transform into a
   node, fed matrices that are not finite and coordinates whose sums
   overflow: each either refuses, with the mesh as it was, or gives finite
   positions. Each row reports the error (or ok), whether the positions
   changed, and whether they are all finite. */
TEST_F(Bindings, NoCommandLeavesAPositionOrTransformThatIsNotFinite) {
  ASSERT_EQ("", jxtest::runLua(L,
    "function text(m)\n"
    "  local t = {}\n"
    "  for v in m:select_all_vertices().all do local p = v.p t[#t + 1] = ('%.17g %.17g %.17g'):format(p.x, p.y, p.z) end\n"
    "  return table.concat(t, ',')\n"
    "end\n"
    "function finite(m)\n"
    "  for v in m:select_all_vertices().all do\n"
    "    for _, c in ipairs({v.p.x, v.p.y, v.p.z}) do if not (c > -math.huge and c < math.huge) then return 'not finite' end end\n"
    "  end\n"
    "  return 'finite'\n"
    "end\n"
    "function try(m, f)\n"
    "  local before = text(m)\n"
    "  local ok, e = pcall(f)\n"
    "  return ok and 'ok' or e, text(m) == before and 'unchanged' or 'changed', finite(m)\n"
    "end\n"
    "function far(s) local m = cube() m:apply_transform(mat4():set_scale(s)) return m end\n"
    "function first(s) for x in s.all do return x end end\n"));
  jxtest::checkCases(L, {
    {"local m = cube() return try(m, function() m:apply_transform(mat4():set_translate(0/0, 0, 0)) end)",
     "std::runtime_error: 'apply_transform: a matrix with nan at (0, 3) is not a finite transform' unchanged finite", false},
    {"local m = cube() return try(m, function() m:applyTransform(mat4():set_scale(math.huge)) end)",
     "std::runtime_error: 'applyTransform: a matrix with inf at (0, 0) is not a finite transform' unchanged finite", false},
    {"local m = far(1e300) return try(m, function() m:apply_transform(mat4():set_scale(1e300)) end)",
     "std::runtime_error: 'apply_transform: (-inf, -inf, -inf) is not a finite position' unchanged finite", false},
    {"local m = far(1e300) return try(m, function() m:applyTransform(mat4():set_scale(1e300)) end)",
     "std::runtime_error: 'applyTransform: (-inf, -inf, -inf) is not a finite position' unchanged finite", false},
    {"local m = far(1e300) return try(m, function() m:apply_transform(mat4():set_scale(1e-300)) end)",
     "ok changed finite", false},
    {"local m = far(1e308) return try(m, function() m:subdivide(1) end)", "ok changed finite", false},
    {"local m = far(1e308) return try(m, function() m:smooth_subdivide(1) end)", "ok changed finite", false},
    {"local m = far(1.2e308) return try(m, function() m:smoothSubdivide(1) end)",
     "std::runtime_error: 'smoothSubdivide: (-1.5e+307, -1.5e+307, inf) is not a finite position' unchanged finite", false},
    {"local m = far(1.2e308) return try(m, function() m:smooth_subdivide(1) end)",
     "std::runtime_error: 'smooth_subdivide: (-1.5e+307, -1.5e+307, inf) is not a finite position' unchanged finite", false},
    {"local m = far(1e308) local f = first(m:select_all_faces()) return try(m, function() jx.split_edge(m, jx.pos(f, f:v(0))) end)",
     "ok changed finite", false},
    {"local m = far(1e308) local v = first(m:select_all_vertices()) return try(m, function() jx._extrude(m, v, 1, vec3(-1, 0, 0), 1e308) end)",
     "std::runtime_error: 'Extrude: (-inf, -1e+308, -1e+308) is not a finite position' unchanged finite", false},
    {"local m = far(1e308) local v = first(m:select_all_vertices()) return try(m, function() jx._extrude(m, v, 1, vec3(1, 0, 0), 5e307) end)",
     "ok changed finite", false},
    {"local m = cube() local v = first(m:select_all_vertices()) return try(m, function() v.p = vec3(1/0, 0, 0) end)",
     "std::runtime_error: 'vertex: (inf, 0, 0) is not a finite position' unchanged finite", false},
    {"local n = jx.node() n:set_transform(mat4():set_scale(2)) local ok, e = pcall(n.set_transform, n, mat4():set_translate(0/0, 0, 0))\n"
     "return e, n:get_transform() == mat4():set_scale(2)",
     "std::runtime_error: 'node: a matrix with nan at (0, 3) is not a finite transform' true", false},
    {"local n = jx.meshnode(cube()) local ok, e = pcall(n.setTransform, n, mat4():set_scale(math.huge)) return e, n:getTransform() == mat4():set_scale(1)",
     "std::runtime_error: 'node: a matrix with inf at (0, 0) is not a finite transform' true", false},
    {"return frac_sum(100, 0.2, 0.3, 1020, 0.5) == frac_sum(100, 0.2, 0.3, 1019, 0.5), turbulence(1e5, -1e5, 1e5, 1024, 0.5) < math.huge",
     "true true", false},
    {"return get_ellipse_area(1, 1, 0) == 2 * math.pi, math.abs(find_ellipse_h(1, 1, 2 * math.pi)) < 0.01", "true true", false},
  });
}

TEST_F(Bindings, NodesAndMeshNodes) {
  jxtest::checkCases(L, {
    {"return tostring(jx.node())", "Node@", true},
    {"return tostring(jx.meshnode(cube()))", "MeshNode@", true},
    // get_transform hands out a copy.
    {"local n = jx.node() local t = n:get_transform() n:set_transform(mat4():set_scale(2))\n"
     "return t == mat4():set_scale(1), n:getTransform() == mat4():set_scale(2)", "true true", false},
    {"local n = jx.meshnode(cube()) n:setTransform(mat4():set_translate(1,2,3)) local t = n:get_transform()\n"
     "t:set_scale(5) return n:get_transform():get(0,3)", "1", false},
    {"local n = jx.meshnode(cube()) n:set_mesh(sphere()) n:setMesh(cube()) return 'ok'", "ok", false},
    // A meshnode never holds no mesh: nil matches no mesh parameter.
    {"return jx.meshnode(nil)", "error: No matching overload found, candidates:\n", true},
    {"return jx.meshnode()", "error: No matching overload found, candidates:\n", true},
    {"jx.meshnode(cube()):set_mesh(nil)", "error: No matching overload found, candidates:\n", true},
    {"jx.meshnode(cube()):setMesh()", "error: No matching overload found, candidates:\n", true},
  });
}

/* A whole-number argument outside the range of its type, NaN and the
   infinities are refused by the conversion, before the function runs: the
   error names the function, the value and the range the command takes (not
   the type's, of which it can use but a part); a mesh, a turtle and the
   function given to iso are left as they were. */
TEST_F(Bindings, IntegerArgumentsOutsideTheirRangeAreRefused) {
  struct Call {
    const char* setup;
    const char* call;  // X stands for the value
    const char* name;
    const char* range;  // the command's own, as the refusal gives it
    const char* state;  // what must not change, and its value
    const char* unchanged;
  };
  const char* const count = "local function count(s) local n = 0 for _ in s.all do n = n + 1 end return n end ";
  const char* const segments = "a segment count (at least 3, at most 2400000)";
  const char* const octaves = "an octave count (at least 0, at most 1024)";
  const char* const passes = "a pass count (at least 0, at most 2147483647)";
  const char* const rings = "a ring count (from 1 to 100000)";
  const Call calls[] = {
      {"", "cylinder(X)", "cylinder", segments, "", ""},
      {"", "jx.mesh.primitives.cone(1, 0.5, X)", "cone", segments, "", ""},
      {"", "turbulence(0.1, 0.2, 0.3, X, 0.5)", "turbulence", octaves, "", ""},
      {"", "frac_sum(0.1, 0.2, 0.3, X, 0.5)", "frac_sum", octaves, "", ""},
      {"local f = cube():select_random_face()", "f:v(X)", "v", "a corner index (from 0 to 2)", "", ""},
      {"local m = mat4():set_scale(2)", "m:get(X, 0)", "get", "a row index (from 0 to 3)", "", ""},
      {"local m = mat4():set_scale(2)", "m:get(0, X)", "get", "a column index (from 0 to 3)", "", ""},
      {"local m = cube()", "m:subdivide(X)", "subdivide", passes, "count(m:select_all_faces())", "12"},
      {"local m = cube()", "m:smoothSubdivide(X)", "smoothSubdivide", passes, "count(m:select_all_faces())", "12"},
      {"local calls = 0", "iso(X, function() calls = calls + 1 return 0 end)", "iso",
       "a grid size (at least 2, at most 200)", "calls", "0"},
      {"local t = jx.turtle() t:begin_cylinder() t:move(1)", "t:add_point(X)", "add_point", rings, "", ""},
      {"local t = jx.turtle() t:begin_cylinder() t:move(1)", "t:end_cylinder(X)", "end_cylinder", rings,
       "t:getNumGC()", "0"},
      {"local m = cube() local v = m:select_random_vertex()", "jx.nloop(m, v, X)", "nloop",
       "an edge distance (at least 0, at most 2147483647)", "", ""},
      {"local f = cube():select_random_face()", "jx.pos(f, X, f:v(0))", "pos", "an edge index (from 0 to 2)", "", ""},
  };
  struct Value {
    const char* lua;
    const char* text;
  };
  const Value values[] = {{"3e9", "3000000000"},  {"2^31", "2147483648"}, {"-2^31 - 1", "-2147483649"},
                          {"2^32 + 8", "4294967304"}, {"1e300", "1e+300"},   {"0/0", "nan"},
                          {"1/0", "inf"},          {"-1/0", "-inf"},       {"2^31 + 0.5", "2147483648.5"}};
  for (const Call& c : calls) {
    for (const Value& v : values) {
      std::string call = c.call;
      call.replace(call.find('X'), 1, v.lua);
      const std::string code = std::string(count) + c.setup + " local ok, e = pcall(function() " + call +
                               " end) return e" + (*c.state ? std::string(", ") + c.state : "");
      const std::string expected = std::string("std::runtime_error: '") + c.name + ": " + v.text +
                                   " is not " + c.range + "'" +
                                   (*c.state ? std::string(" ") + c.unchanged : "");
      EXPECT_EQ(expected, jxtest::runLua(L, code)) << code;
    }
  }
  // In range: a fraction is refused as not whole, the limits reach the
  // command's own checks.
  jxtest::checkCases(L, {
    {"local m = mat4():set_scale(2) return m:get(3.99, 3)", "error: std::runtime_error: 'get: 3.99 is not a whole number'",
     false},
    {"return cube():select_random_face():v(2.7)", "error: std::runtime_error: 'v: 2.7 is not a whole number'", false},
    {"cylinder(2^31 - 1)", "error: c-string: 'Cylinder: Too many segments (at most 2400000)!'", false},
    {"cylinder(-2^31)",
     "error: std::runtime_error: 'cylinder: -2147483648 is not a segment count (at least 3, at most 2400000)'", false},
    {"cylinder(2147483647.9)", "error: std::runtime_error: 'cylinder: 2147483647.9 is not a whole number'", false},
    {"cylinder(-2147483648.9)", "error: std::runtime_error: 'cylinder: -2147483648.9 is not a whole number'", false},
  });
}

TEST_F(Bindings, NativeExceptionsBecomeScriptErrors) {
  jxtest::checkCases(L, {
    {"throwing.logic()", "error: std::logic_error: 'index 9'", false},
    {"throwing.runtime()", "error: std::runtime_error: 'it failed'", false},
    {"throwing.exception()", "error: std::exception: 'std::bad_alloc'", false},
    {"throwing.cstring()", "error: c-string: 'Edge loop is either not connected or not closed.'", false},
    {"throwing.int()", "error: Unknown C++ exception", false},
    // The same path for the real interface: a mesh factory's plain string...
    {"cone(0, 0, 8)", "error: c-string: '", true},
    // ...the cast failure of a script function that returns no number...
    {"iso(3, function() return nil end)",
     "error: std::runtime_error: 'iso: the function returned nil at (-1, -1, -1), not a number'", false},
    // ...and a script error inside that function passes through unchanged.
    {"iso(3, function() error('boom', 0) end)", "error: boom", false},
    {"iso(3, function() error('boom') end)", "error: [string \"snippet\"]:1: boom", false},
    // The error is raised in the calling script, so pcall catches it.
    {"local ok, e = pcall(throwing.runtime) return ok, e", "false std::runtime_error: 'it failed'", false},
  });
}

/* The constructor that a class's call runs is reachable as Class.__init and
   obj.__init too; only a new object gets through it. */
TEST_F(Bindings, ConstructorsTakeOnlyNewObjects) {
  jxtest::checkCases(L, {
    {"vec3.__init(5)", "error: vec3.__init takes a new object only: call the class to make one", false},
    {"jx.node.__init({})", "error: node.__init takes a new object only", true},
    {"jx.turtle.__init(newproxy(true))", "error: turtle.__init takes a new object only", true},
    {"jx.meshnode.__init(nil, cube())", "error: meshnode.__init takes a new object only", true},
    // A live object, of its own class or another, keeps what it holds.
    {"local v = vec3(1, 2, 3) pcall(v.__init, v, 4, 5, 6) return v", "vec3(1,2,3)", false},
    {"local m = cube() pcall(vec3.__init, m, 1, 2, 3) return tostring(m):sub(1, 5), type(m:clone())", "mesh  userdata", false},
    {"local q = quat() return q.__init(q)", "error: quat.__init takes a new object only", true},
    // The class's call still builds, and so do script classes on native ones.
    {"return vec3(1, 2, 3), jx.meshnode(cube()) ~= nil, mat4():get(3, 3)", "vec3(1,2,3) true 0", false},
    {"class 'Spot' (jx.node)\nfunction Spot:__init() jx.node.__init(self) end\n"
     "return Spot():get_transform() == mat4():set_scale(1)", "true", false},
  });
}

/* Lua gives a binary metamethod its operands in source order, so a plain
   value may come first and the object second; where the object's class has
   no such operator, that is the usual error. */
TEST_F(Bindings, OperatorsMissingOnTheRightOperand) {
  jxtest::checkCases(L, {
    {"return 'node ' .. jx.node()", "error: class node: no __concat operator defined.", false},
    {"return 1 + cube()", "error: class mesh: no __add operator defined.", false},
    {"local f for x in cube():select_all_faces().all do f = x break end return nil * jx.pos(f, 0, f:v(0))",
     "error: class pos: no __mul operator defined.", false},
    {"return 2 ^ quat()", "error: class quat: no __pow operator defined.", false},
    // Where it has one, the overloads decide.
    {"return 2 * vec3(1, 2, 3)", "error: No matching overload found, candidates:\n", true},
    {"return vec3(1, 2, 3) .. 'x'", "error: class vec3: no __concat operator defined.", false},
  });
}

/* debugFileAndLine as the handler of a protected call: source and line of
   the function that raised the error, its name when known, the message. */
TEST_F(Bindings, DebugFileAndLine) {
  lua_pushcfunction(L, jx::debugFileAndLine);
  lua_setglobal(L, "handler");
  jxtest::checkCases(L, {
    {"function f()\n local x = nil + 1\nend\n"
     "local ok, e = xpcall(function() f() end, handler) return e",
     "[string \"snippet\"]:2(global f) [string \"snippet\"]:2: attempt to perform arithmetic on a nil value", false},
    {"local ok, e = xpcall(function() error({}) end, handler) return e", "[C]:-1(global error) (error object is a table value)", false},
  });
  // No call level 1: only the message, after one blank.
  lua_pushcfunction(L, jx::debugFileAndLine);
  lua_pushliteral(L, "alone");
  lua_call(L, 1, 1);
  EXPECT_STREQ(lua_tostring(L, -1), " alone");
  lua_pop(L, 1);
}

}  // namespace
