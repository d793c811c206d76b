/* Every command that grows what a universe holds says so in its signature
   (Grows, jx/script/grows.h), and every one that says so is refused by name
   once the budget is spent, never std::bad_alloc. The commands come from
   the registered interface, not from a list: a command whose signature has
   the declaration must have its loops below, and one that hands out or
   changes a sized object (a mesh, a turtle, a set of handles) without it
   must be one of those listed here as holding no more. The loops run under
   a small budget, and again under a real address-space cap with the budget
   the machine gives. */

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/detail/call.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/format_signature.hpp>
#include <luabind/make_function.hpp>

#include "jx/binding/lua_heap.h"
#include "jx/common/costlimits.h"
#include "jx/gc/turtle.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/meshoperators.h"
#include "jx/script/memorybudget.h"
#include "jx/script/nativememory.h"
#include "jx/script/universe.h"
#include "jx/script/interface_walk.h"
#include "capped.h"
#include "heap_peak.h"
#include "lua_run.h"
#include "support/meshfiles.h"
#include "support/sanitizers.h"

namespace {

using jx::bindings::memoryBudget;
using jx::bindings::universeHeldBytes;

std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

/* One overload of a registered command: "cone", "jx.mesh.primitives.cone",
   "turtle:add_point" (a class's member), "vertexset:all (get)" (a
   property's reader); its return type and parameter types as luabind
   writes them. */
struct Overload {
  std::string path, returns;
  std::vector<std::string> parameters;
  bool constructor;
};

std::vector<std::string> splitParameters(const std::string& list) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : list) {
    if (c == '<' || c == '[') ++depth;
    if (c == '>' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

/* The overloads of the luabind function at index, if it is one. */
void addOverloads(lua_State* L, int index, const std::string& path, bool constructor, std::vector<Overload>& out) {
  if (lua_tocfunction(L, index) == &luabind::detail::property_tag) {
    for (int up = 1; up <= 2; ++up) {
      lua_getupvalue(L, index, up);
      addOverloads(L, lua_gettop(L), path + (up == 1 ? " (get)" : " (set)"), false, out);
      lua_pop(L, 1);
    }
    return;
  }
  // A class's constructor stands behind the guard that lets only a new
  // object through (jx/script/bindings.cpp), as its first upvalue.
  if (constructor && lua_iscfunction(L, index) && !luabind::detail::is_luabind_function(L, index) &&
      lua_getupvalue(L, index, 1)) {
    addOverloads(L, lua_gettop(L), path, false, out);
    out.back().constructor = true;
    lua_pop(L, 1);
    return;
  }
  if (lua_type(L, index) != LUA_TFUNCTION || !luabind::detail::is_luabind_function(L, index)) return;
  lua_getupvalue(L, index, 1);
  const luabind::detail::function_object* f =
      *static_cast<luabind::detail::function_object**>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  for (; f; f = f->next) {
    f->format_signature(L, f->name.c_str());
    const std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    const std::string::size_type open = text.find(" " + f->name + "(");
    Overload o{path, text.substr(0, open), {}, constructor};
    if (open != std::string::npos) {
      const std::string::size_type from = open + f->name.size() + 2;
      o.parameters = splitParameters(text.substr(from, text.rfind(')') - from));
    }
    out.push_back(o);
  }
}

std::vector<Overload> registeredOverloads(lua_State* L) {
  std::vector<Overload> out;
  jxtest::InterfaceWalk walk;
  walk.value = [&](const std::string& path, int index) { addOverloads(L, index, path, false, out); };
  walk.member = [&](luabind::detail::class_rep* crep, const std::string& key, int index, bool inherited) {
    if (!inherited) addOverloads(L, index, std::string(crep->name()) + ":" + key, key == "__init", out);
  };
  jxtest::walkInterface(L, walk);
  return out;
}

template <class T>
std::string typeText(lua_State* L) {
  luabind::detail::type_to_string<T>::get(L);
  const std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

/* The sized objects as luabind writes them: what a command hands out, and
   what it may change. */
struct SizedTypes {
  std::set<std::string> handedOut, changed, classes;
  explicit SizedTypes(lua_State* L) {
    handedOut = {typeText<boost::shared_ptr<jx::Mesh>>(L), typeText<jx::VertexSet>(L), typeText<jx::FaceSet>(L),
                 typeText<jx::gc::Turtle*>(L)};
    changed = {typeText<jx::Mesh&>(L),        typeText<jx::Mesh*>(L),          typeText<boost::shared_ptr<jx::Mesh>>(L),
               typeText<const boost::shared_ptr<jx::Mesh>&>(L), typeText<jx::gc::Turtle&>(L),  typeText<jx::gc::Turtle*>(L),
               typeText<jx::VertexSet>(L),    typeText<const jx::VertexSet&>(L), typeText<jx::FaceSet>(L),
               typeText<const jx::FaceSet&>(L)};
    classes = {typeText<jx::Mesh>(L), typeText<jx::gc::Turtle>(L), typeText<jx::VertexList>(L),
               typeText<jx::FaceList>(L)};
  }
  bool touches(const Overload& o) const {
    if (handedOut.count(o.returns)) return true;
    for (const std::string& p : o.parameters)
      if (changed.count(p)) return true;
    // A new object of a sized class.
    return o.constructor && classes.count(o.path.substr(0, o.path.find(':')));
  }
};

bool declares(const Overload& o) {
  for (const std::string& p : o.parameters)
    if (p == "Grows") return true;
  return false;
}

/* The commands that hand out or change a sized object and hold no more
   for it, and why. */
const std::map<std::string, const char*>& holdingNoMore() {
  static const char* const motion = "moves or turns the frame, or sets what the next point records";
  static const char* const handle = "a handle of one element: of fixed size";
  static const std::map<std::string, const char*> commands = {
      {"turtle:__init", "an empty turtle: of fixed size until it records"},
      {"turtle:move", motion}, {"turtle:roll", motion}, {"turtle:pitch", motion}, {"turtle:yaw", motion},
      {"turtle:setFrame", motion}, {"turtle:set_frame", motion}, {"turtle:setFrameRel", motion},
      {"turtle:set_frame_rel", motion}, {"turtle:setStiffness", motion}, {"turtle:set_stiffness", motion},
      {"turtle:setScale", motion}, {"turtle:set_scale", motion}, {"turtle:setCrossSection", motion},
      {"turtle:set_cross_section", motion}, {"turtle:setCarrierMode", motion},
      {"turtle:set_carrier_mode", motion},
      {"turtle:beginCylinder", "empties the recording, keeping its room, and records the frame"},
      {"turtle:begin_cylinder", "empties the recording, keeping its room, and records the frame"},
      {"turtle:beginCrossSection", "empties the recording, keeping its room, and records the frame"},
      {"turtle:begin_cross_section", "empties the recording, keeping its room, and records the frame"},
      {"turtle:popState", "gives back a saved state: the recording fits the room it had"},
      {"turtle:pop", "gives back a saved state: the recording fits the room it had"},
      {"mesh:sync", "recomputes the normals in place"},
      {"mesh:applyTransform", "moves the vertices in place"}, {"mesh:apply_transform", "moves the vertices in place"},
      {"mesh:selectRandomVertex", handle}, {"mesh:select_random_vertex", handle},
      {"mesh:selectRandomFace", handle}, {"mesh:select_random_face", handle},
      {"meshnode:__init", "a node of fixed size that holds the mesh"},
      {"meshnode:setMesh", "the node holds another mesh"}, {"meshnode:set_mesh", "the node holds another mesh"},
      {"vertexset:all (get)", "an iterator over the set: a closure of fixed size"},
      {"vertexset:verts (get)", "an iterator over the set: a closure of fixed size"},
      {"faceset:all (get)", "an iterator over the set: a closure of fixed size"},
      {"faceset:faces (get)", "an iterator over the set: a closure of fixed size"},
  };
  return commands;
}

/* Loops that drive declared commands until the budget refuses them. Each
   step is run for each name, "@" standing for the name as a script calls
   it (the path, or a member's key), the N-th time with what it makes kept
   in H[N]: under a
   budget room bytes beyond what the universe holds after setup, the loop
   must end in the command's refusal by name, having held no more than the
   budget; given room again, the step runs. */
struct Drive {
  std::vector<std::string> names;
  std::string setup;
  std::vector<std::string> steps;
  double room;
};

const double kKiB = 1024, kMiB = 1024 * 1024;

std::vector<Drive> drives(const std::string& meshFile) {
  const std::string recording = "T = jx.turtle() T:begin_cylinder() for i = 1, 1000 do T:move(0.01):add_point(1) end";
  const std::string vertex = "M = cylinder(500) for v in M:select_all_vertices().all do V = v break end collectgarbage()";
  const std::string tube = "T = jx.turtle() T:begin_cylinder() T:move(1) T:end_cylinder(50)";
  const std::string nodes = "A, B = jx.node(), jx.node() MA, MB = jx.meshnode(cube()), jx.meshnode(cube()) "
                            "jxu:add(A) jxu:add(B) jxu:add(MA) jxu:add(MB)";
  return {
      {{"cube", "tetrahedron", "octahedron", "dodecahedron", "icosahedron", "sphere", "jx.mesh.primitives.cube",
        "jx.mesh.primitives.tetrahedron", "jx.mesh.primitives.octahedron", "jx.mesh.primitives.dodecahedron",
        "jx.mesh.primitives.icosahedron", "jx.mesh.primitives.sphere"},
       "", {"H[N] = @()"}, 1 * kMiB},
      {{"cone", "jx.mesh.primitives.cone"}, "", {"H[N] = @(1, 0.5, 1000)"}, 4 * kMiB},
      {{"cylinder", "jx.mesh.primitives.cylinder"}, "", {"H[N] = @(1000)"}, 4 * kMiB},
      {{"iso"}, "", {"H[N] = @(20, function(x, y, z) return x * x + y * y + z * z - 0.5 end)"}, 2 * kMiB},
      {{"jx.mesh.load"}, "", {"H[N] = @('" + meshFile + "')"}, 2 * kMiB},
      {{"mesh:clone"}, "M = cylinder(500)", {"H[N] = M:@()"}, 4 * kMiB},
      {{"mesh:subdivide", "mesh:smoothSubdivide", "mesh:smooth_subdivide"}, "M = cube()", {"M:@(1)"}, 8 * kMiB},
      {{"mesh:selectAllVertices", "mesh:select_all_vertices", "mesh:selectAllFaces", "mesh:select_all_faces"},
       "M = cylinder(500)", {"H[N] = M:@()"}, 4 * kMiB},
      {{"jx._extrude"}, "M = cylinder(100) for v in M:select_all_vertices().all do V = v break end",
       {"jx._extrude(M, V, 1, vec3(0, 1, 0), 0.1)", "jx._extrude(M, V, 1, vec3(0, 1, 0), 0.1, 0.9)",
        "jx._extrude(M, V, 0.1)"},
       2 * kMiB},
      {{"jx.split_edge", "jx.splitEdge"}, "M = cube()",
       {"local f = M:select_random_face() @(M, jx.pos(f, f:v(0)))"}, 256 * kKiB},
      {{"jx.nloop", "jx.getVerticesWithinDistance", "jx.getVerticesAtDistance"}, vertex, {"H[N] = @(M, V, 1)"},
       2 * kMiB},
      {{"turtle:add_point", "turtle:addPoint"}, "T = jx.turtle() T:begin_cylinder()", {"T:@()", "T:@(1)"},
       2 * kMiB},
      {{"turtle:end_cylinder", "turtle:endCylinder"}, "T = jx.turtle()",
       {"T:begin_cylinder() T:move(1) T:@()", "T:begin_cylinder() T:move(1) T:@(5)"}, 256 * kKiB},
      {{"turtle:end_cross_section", "turtle:endCrossSection"}, "T = jx.turtle()",
       {"T:begin_cross_section() T:move(1):yaw(1):move(1) T:@()"}, 256 * kKiB},
      {{"turtle:push", "turtle:pushState"}, recording, {"T:@()"}, 4 * kMiB},
      {{"turtle:mesh", "turtle:getMesh"}, tube, {"H[N] = T:@()"}, 4 * kMiB},
      {{"turtle:getMesh"}, tube, {"H[N] = T:@(0)"}, 4 * kMiB},
      {{"universe:add"}, nodes, {"jxu:@(A)", "jxu:@(MA)"}, 256 * kKiB},
      {{"universe:add_mesh", "universe:addMesh"}, "M = cube()", {"jxu:@(M)"}, 256 * kKiB},
      {{"universe:make_child_of", "universe:makeChildOf"}, nodes,
       {"jxu:@(A, B)", "jxu:@(MA, MB)", "jxu:@(A, MB)", "jxu:@(MA, B)"}, 16 * kKiB},
  };
}

// What a script calls a command by: a member by its key, else its path.
std::string callName(const std::string& path) {
  const std::string::size_type colon = path.find(':');
  return colon == std::string::npos ? path : path.substr(colon + 1);
}

// What its refusal names it: the last part of that.
std::string refusedName(const std::string& path) {
  const std::string call = callName(path);
  return call.substr(call.find_last_of('.') + 1);
}

/* The interface as registered: each command that declares growth has a
   loop below for each of its overloads, and each that hands out or
   changes a sized object without declaring it is listed as holding no
   more (a new one fails here until it is one or the other). */
TEST(GrowingCommands, EachCommandThatGrowsDeclaresItAndHasItsLoops) {
  jx::Universe u(programFolder());
  lua_State* L = u.luaState();
  const std::vector<Overload> overloads = registeredOverloads(L);
  ASSERT_GT(overloads.size(), 150u);
  const SizedTypes sized(L);
  std::map<std::string, int> declared;
  std::set<std::string> undeclared;
  for (const Overload& o : overloads) {
    if (declares(o))
      ++declared[o.path];
    else if (sized.touches(o))
      undeclared.insert(o.path);
  }
  std::map<std::string, int> loops;
  for (const Drive& d : drives("file"))
    for (const std::string& name : d.names) loops[name] += static_cast<int>(d.steps.size());
  for (const auto& [path, n] : declared) {
    EXPECT_FALSE(undeclared.count(path)) << path << ": an overload does not declare its growth";
    EXPECT_GE(loops[path], n) << path << ": " << n << " overloads declare growth, " << loops[path]
                              << " loops drive them";
  }
  for (const auto& [path, n] : loops) EXPECT_TRUE(declared.count(path)) << path << ": driven but declares nothing";
  for (const std::string& path : undeclared)
    EXPECT_TRUE(holdingNoMore().count(path) || declared.count(path))
        << path << " hands out or changes a sized object without declaring what it takes (grows.h)";
  for (const auto& [path, why] : holdingNoMore())
    EXPECT_TRUE(undeclared.count(path)) << path << " (" << why << ") is no longer registered so";
  EXPECT_GE(declared.size(), 40u);
}

/* A PLY file of a small grid, in a folder of its own, for as long as it
   lives. */
class GridFile {
public:
  GridFile() {
    char folder[] = "/tmp/jexa-growing-XXXXXX";
    if (mkdtemp(folder)) mDir = folder;
    mPath = mDir + "/grid.ply";
    std::ofstream(mPath, std::ios::binary) << plyFile(jxtest::Grid(20, jxtest::Grid::TRIANGLES), jxtest::PlyLayout());
  }
  ~GridFile() {
    if (!mDir.empty()) std::filesystem::remove_all(mDir);
  }
  const std::string& path() const { return mPath; }

private:
  std::string mDir, mPath;
};

/* The step with "@" replaced by the name as a script calls it. */
std::string stepFor(const std::string& name, std::string step) {
  for (std::string::size_type at; (at = step.find('@')) != std::string::npos;) step.replace(at, 1, callName(name));
  return step;
}

/* What a loop of a step came to: the error it ended with (cut short), the
   steps it ran. */
struct LoopEnd {
  char error[512];
  int steps;
};

/* Runs step in L until it fails, the N-th time with N set (at most a
   million times). */
LoopEnd runLoop(lua_State* L, const std::string& step) {
  LoopEnd end = {};
  const std::string error = jxtest::run(L, "H, N = {}, 0 while N < 1000000 do N = N + 1 " + step + " end");
  std::snprintf(end.error, sizeof end.error, "%s", error.c_str());
  lua_getglobal(L, "N");
  end.steps = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return end;
}

/* The loop ended in the command's refusal by name, after it had run. */
void expectRefusedByName(const std::string& name, const std::string& what, const LoopEnd& end) {
  const std::string error = end.error;
  EXPECT_EQ(error.rfind("std::runtime_error: '" + refusedName(name) + ": would take ", 0), 0u)
      << what << " (" << end.steps << " steps): " << error;
  EXPECT_EQ(error.find("bad_alloc"), std::string::npos) << what;
  EXPECT_GT(end.steps, 1) << what << ": refused at once";
}

/* Each loop, under a budget of room bytes more than the universe holds
   after its setup and the reserve commands leave to Lua code, ends in the command's refusal by name, its native
   memory at its peak within the room (so what the command declared it
   would take was no less than it took); given room again, the universe
   runs the step. */
TEST(GrowingCommands, EachIsRefusedByNameOnceTheBudgetIsSpent) {
  const GridFile file;
  const std::string folder = programFolder();
  for (const Drive& d : drives(file.path())) {
    for (const std::string& name : d.names) {
      for (const std::string& plain : d.steps) {
        const std::string step = stepFor(name, plain), what = name + ": " + step;
        jx::Universe u(folder);
        u.runScript("");  // the global jxu
        lua_State* L = u.luaState();
        ASSERT_EQ(jxtest::run(L, d.setup), "") << what;
        lua_gc(L, LUA_GCCOLLECT, 0);
        jx::bindings::MemoryBudget* budget = memoryBudget(L);
        ASSERT_TRUE(budget);
        budget->setLimit(static_cast<std::size_t>(universeHeldBytes(L) + d.room + jx::LuaHeap::kReserve));
        LoopEnd end = {};
        const double peak = double(jxtest::peakOf([&] { end = runLoop(L, step); }));
        expectRefusedByName(name, what, end);
        EXPECT_LE(peak, d.room) << what;
        std::printf("%-40s refused after %6d steps, holding at most %6.1f of %6.1f MiB\n",
                    what.substr(0, 40).c_str(), end.steps, peak / kMiB, d.room / kMiB);
        budget->setLimit(budget->limit() + static_cast<std::size_t>(2 * d.room));
        EXPECT_EQ(jxtest::run(L, "N = N + 1 " + step), "") << what;
      }
    }
  }
}

/* The same loops under a real address-space cap, in a child process: once
   the setup has run, the cap is lowered to leave the loop's room (at least
   kLeastRoom: the allocator maps in steps of its own) beside what the
   child maps, and the budget is the one a universe made then would get.
   Each loop ends in its command's refusal by name, never std::bad_alloc
   nor the child's death: what the commands claim follows what the program
   maps. (The sanitizer's shadow memory counts against the address space.) */
TEST(GrowingCommands, EachIsRefusedByNameUnderACap) {
  if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's shadow memory counts against the address space";
  const GridFile file;
  const std::string folder = programFolder();
  const double kLeastRoom = 4 * kMiB;
  for (const Drive& d : drives(file.path())) {
    for (const std::string& name : d.names) {
      for (const std::string& plain : d.steps) {
        const std::string step = stepFor(name, plain), what = name + ": " + step;
        const double room = std::max(d.room, kLeastRoom);
        LoopEnd end = {};
        std::string why;
        const bool ran = jxtest::runCapped(
            RLIMIT_AS, jxtest::mappedBytes() + static_cast<long long>(64 * kMiB + room),
            [&] {
              jx::Universe u(folder);
              u.runScript("");
              lua_State* L = u.luaState();
              LoopEnd got = {};
              const std::string error = jxtest::run(L, d.setup);
              lua_gc(L, LUA_GCCOLLECT, 0);
              const rlimit cap = {rlim_t(jxtest::mappedBytes() + room), rlim_t(jxtest::mappedBytes() + room)};
              if (!error.empty() || setrlimit(RLIMIT_AS, &cap) != 0) {
                std::snprintf(got.error, sizeof got.error, "setup: %s", error.c_str());
                return got;
              }
              memoryBudget(L)->setLimit(
                  static_cast<std::size_t>(universeHeldBytes(L)) + jx::bindings::MemoryBudget::machineLimit());
              // The budget's last reading of the machine, before the cap, has
              // gone stale.
              usleep(useconds_t(jx::bindings::MemoryBudget::kLiveSeconds * 1.1e6));
              return runLoop(L, step);
            },
            end, why);
        EXPECT_TRUE(ran) << what << ": " << why;
        if (ran) expectRefusedByName(name, what, end);
      }
    }
  }
}

}  // namespace

namespace {

/* The fixed primitives, made as the scripts make them: each at its peak
   within the figure they are held to. */
TEST(GrowingCommands, TheFixedMeshesTakeAtMostTheirFigure) {
  typedef jx::Mesh::Primitives P;
  const struct {
    const char* name;
    boost::shared_ptr<jx::Mesh> (*make)();
  } meshes[] = {{"cube", &P::Cube},       {"tetrahedron", &P::Tetrahedron}, {"octahedron", &P::Octahedron},
                {"dodecahedron", &P::Dodecahedron}, {"icosahedron", &P::Icosahedron}, {"sphere", &P::Sphere}};
  for (const auto& m : meshes) {
    boost::shared_ptr<jx::Mesh> made;
    const std::size_t peak = jxtest::peakOf([&] { made = m.make(); });
    EXPECT_LE(peak, std::size_t(jx::limits::kFixedMeshBytes)) << m.name;
    std::printf("%-14s peak %7zu bytes, holds %7zu\n", m.name, peak, made->heldBytes());
  }
}

}  // namespace

namespace {

/* What the scene keeps of each node and edge a script adds, at the peak
   of many adds and the update that sorts them: within the figures each
   add is held to. */
TEST(GrowingCommands, TheSceneTakesAtMostItsFigures) {
  jx::Universe u(programFolder());
  u.runScript("");
  lua_State* L = u.luaState();
  const int steps = 5000;
  const struct {
    const char* code;
    long figure;
  } rows[] = {
      {"for i = 1, STEPS do jxu:add(jx.node()) end", jx::limits::kSceneBytesPerNode},
      {"local n = jx.node() for i = 1, STEPS do jxu:add(n) end", jx::limits::kSceneBytesPerNode},
      {"local m = cube() for i = 1, STEPS do jxu:add_mesh(m) end", jx::limits::kSceneBytesPerNode},
      {"local a, b = jx.node(), jx.node() jxu:add(a) jxu:add(b) for i = 1, STEPS do jxu:make_child_of(a, b) end",
       jx::limits::kSceneBytesPerEdge},
  };
  ASSERT_EQ(jxtest::run(L, "STEPS = " + std::to_string(steps)), "");
  for (const auto& r : rows) {
    std::string error;
    const std::size_t peak = jxtest::peakOf([&] {
      error = jxtest::run(L, r.code);
      u.update(0.01);
    });
    EXPECT_EQ(error, "") << r.code;
    EXPECT_LE(peak / steps, std::size_t(r.figure)) << r.code;
    std::printf("%-60.60s %4zu bytes a step\n", r.code, peak / steps);
  }
}

}  // namespace

namespace {

/* A ring query's walk within what ringQueryBytes holds for it, and its
   handles within what they are asked for once counted, at each kind and
   at distances up to the whole mesh (the walk's tables are taken for the
   whole mesh, the handles asked for by their count); a point within
   pointBytes, nothing
   while its lists have room, with and without the lists a scale and a
   profile change add. */
TEST(GrowingCommands, RingQueriesAndPointsTakeAtMostWhatTheyAskFor) {
  const boost::shared_ptr<jx::Mesh> m = jx::Mesh::Primitives::Cylinder(5000);
  const boost::shared_ptr<jx::VertexProxy> v = m->selectAllVertices()->front();
  for (jx::RingPick pick : {jx::RingPick::LastRing, jx::RingPick::AllRings, jx::RingPick::Loop}) {
    for (int n : {1, 3, 100000}) {
      std::vector<jx::VertexImpl*> picked;
      const std::size_t walk = jxtest::peakOf([&] { picked = jx::ringVertices(m.get(), *v, n, pick); });
      const double figure = jx::ringQueryBytes(*m, pick == jx::RingPick::Loop);
      EXPECT_LE(double(walk), figure) << int(pick) << " " << n;
      std::printf("ring query %d at %6d: walk %8zu bytes of the %8.0f taken, %6zu handles\n", int(pick), n, walk,
                  figure, picked.size());
      jx::VertexSet set;
      const std::size_t handles = jxtest::peakOf([&] { set = jx::handlesOf(m.get(), picked); });
      // Beside the list's own block, of fixed size.
      EXPECT_LE(handles, picked.size() * jx::bindings::setEntryBytes<jx::VertexList>() + 64) << int(pick) << " " << n;
    }
  }
  for (int variant = 0; variant < 3; ++variant) {
    jx::gc::Turtle t;
    if (variant == 2) t.setCrossSectionMode(1);
    t.beginCylinder();
    std::size_t asked = 0, took = 0;
    for (int i = 0; i < 40000; ++i) {
      if (variant == 1) t.setScale(1 + i % 2);
      if (variant == 2) t.setCrossSection(0);
      const std::size_t bytes = t.pointBytes();
      const std::size_t peak = jxtest::peakOf([&] { t.move(0.01).addPoint(1); });
      ASSERT_LE(peak, bytes) << "variant " << variant << ", point " << i;
      asked += bytes;
      took += peak;
    }
    std::printf("points, variant %d: asked for %zu bytes, took %zu at the peaks\n", variant, asked, took);
  }
}

}  // namespace
