/* A universe's memory budget (jx/script/memorybudget.h). Every command
   that copies or grows is held against it before it allocates; what the
   universe holds is counted live, down as objects are freed. The rows of
   CommandRefusals set a small budget in the test process; those of
   UnderACap run scripts under a real address-space cap in a child process,
   at a tenth of the size in make test and at full size (BudgetAtFullSize,
   label long) under caps of 3 and 4 GiB; GroupLimit gives the budget fake
   control groups. (growing_test.cpp drives every growing command.) */

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <boost/optional.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "capped.h"
#include "heap_peak.h"
#include "jx/binding/lua_heap.h"
#include "jx/common/costlimits.h"
#include "jx/common/machinememory.h"
#include "jx/gc/turtle.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/memorybudget.h"
#include "jx/script/universe.h"
#include "lua_run.h"
#include "support/meshfiles.h"
#include "support/sanitizers.h"

namespace {

using jx::bindings::MemoryBudget;
using jx::bindings::memoryBudget;
using jx::bindings::universeHeldBytes;

std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

const long long kMiB = 1 << 20;

/* What a command may change, of the mesh or turtle in a global: a mesh's
   slots and live elements, a turtle's held bytes and cylinders. */
struct Fingerprint {
  long long a = -1, b = -1, c = -1, d = -1;
  bool operator==(const Fingerprint& o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
};

Fingerprint fingerprint(lua_State* L, const char* global) {
  Fingerprint f;
  if (!global) return f;
  luabind::object o = luabind::globals(L)[global];
  if (luabind::type(o) != LUA_TUSERDATA) return f;
  if (boost::optional<boost::shared_ptr<jx::Mesh> > m = luabind::object_cast_nothrow<boost::shared_ptr<jx::Mesh> >(o)) {
    const jx::MeshImpl& s = *(*m)->_impl();
    f.a = static_cast<long long>(s.vert.size());
    f.b = static_cast<long long>(s.face.size());
    f.c = s.vn;
    f.d = s.fn;
  } else if (boost::optional<jx::gc::Turtle*> t = luabind::object_cast_nothrow<jx::gc::Turtle*>(o)) {
    f.a = static_cast<long long>((*t)->heldBytes());
    f.b = (*t)->getNumGC();
  }
  return f;
}

/* A PLY file of a grid, in a folder of its own, for as long as it lives. */
class GridFile {
public:
  explicit GridFile(int cells) {
    char folder[] = "/tmp/jexa-budget-XXXXXX";
    if (mkdtemp(folder)) mDir = folder;
    mPath = mDir + "/grid.ply";
    std::ofstream(mPath, std::ios::binary) << plyFile(jxtest::Grid(cells, jxtest::Grid::TRIANGLES), jxtest::PlyLayout());
  }
  ~GridFile() {
    if (!mDir.empty()) std::filesystem::remove_all(mDir);
  }
  const std::string& path() const { return mPath; }

private:
  std::string mDir, mPath;
};

/* Signs that change along every edge of the grid N^3: a surface that grows
   in every cell. */
const char* const kCheckerboard =
    "function(x, y, z) local s = 2 / (N - 1)\n"
    "  local i, j, k = math.floor((x + 1) / s + 0.5), math.floor((y + 1) / s + 0.5), math.floor((z + 1) / s + 0.5)\n"
    "  return ((i + j + k) % 2) * 2 - 1 end";

struct Row {
  const char* name;     // the command as the refusal names it
  std::string setup;    // run first, under the machine's budget
  std::string command;  // taking some tens of megabytes
  const char* changed;  // the global whose mesh or turtle it would change
  std::string refused = "";  // what holds once it is refused
};

/* Each command that copies or grows, refused when its budget leaves a
   megabyte less than its peak: by its name, in a script error, holding no
   more than was left; what it would have changed is as it was, and small
   commands still run. Given room for three times its peak, it runs. */
TEST(CommandRefusals, EachCommandIsRefusedByNameWithinWhatIsLeft) {
  const GridFile file(200);
  const std::string longRecording = "T = jx.turtle() T:begin_cylinder() for i = 1, 60000 do T:move(0.01):add_point(1) end";
  const std::string cylinder = "M = cylinder(20000) for v in M:select_all_vertices().all do V = v break end "
                               "F = M:select_random_face() collectgarbage()";
  const Row rows[] = {
      {"cone", "", "M = cone(1, 0.5, 20000)", nullptr},
      {"cylinder", "", "M = cylinder(20000)", nullptr},
      {"cone", "", "M = jx.mesh.primitives.cone(1, 1, 20000)", nullptr},
      {"iso", "CALLS = 0", "M = iso(100, function() CALLS = CALLS + 1 return 1 end)", nullptr,
       "assert(CALLS == 0, 'f was called')"},
      {"iso", "N = 30", std::string("M = iso(N, ") + kCheckerboard + ")", nullptr},
      {"clone", "M = cylinder(20000)", "C = M:clone()", "M"},
      {"subdivide", "M = cylinder(5000)", "M:subdivide(2)", "M"},
      {"smooth_subdivide", "M = cylinder(5000)", "M:smooth_subdivide(2)", "M"},
      {"_extrude", cylinder, "jx._extrude(M, V, 1, vec3(0, 1, 0), 0.5)", "M"},
      {"_extrude", cylinder, "jx._extrude(M, V, 2, vec3(0, 1, 0), 0.5, 0.1)", "M"},
      {"_extrude", cylinder, "jx._extrude(M, V, 0.5)", "M"},
      {"split_edge", cylinder, "jx.split_edge(M, jx.pos(F, F:v(0)))", "M"},
      {"splitEdge", cylinder, "jx.splitEdge(M, jx.pos(F, F:v(0)))", "M"},
      {"select_all_vertices", "M = cylinder(50000)", "S = M:select_all_vertices()", "M"},
      {"selectAllFaces", "M = cylinder(25000)", "S = M:selectAllFaces()", "M"},
      {"push", longRecording, "T:push()", "T"},
      {"pushState", longRecording, "T:pushState()", "T"},
      {"end_cylinder", longRecording, "T:end_cylinder(1)", "T"},
      {"end_cross_section",
       "T = jx.turtle() T:begin_cross_section() for i = 1, 60000 do T:move(0.01):yaw(0.0001):add_point(1) end",
       "T:end_cross_section()", "T"},
      {"mesh", "T = jx.turtle() T:begin_cylinder() T:move(1) T:end_cylinder(5000)", "M = T:mesh()", "T"},
      {"getMesh", "T = jx.turtle() T:begin_cylinder() T:move(1) T:end_cylinder(5000)", "M = T:getMesh(0)", "T"},
      {"load", "", "M = jx.mesh.load('" + file.path() + "')", nullptr},
  };
  const std::string folder = programFolder();
  for (const Row& r : rows) {
    const std::string what = std::string(r.name) + ": " + r.command.substr(0, 60);
    long long peak = 0;
    {
      jx::Universe u(folder);
      lua_State* L = u.luaState();
      ASSERT_EQ(jxtest::run(L, r.setup), "") << what;
      lua_gc(L, LUA_GCCOLLECT, 0);
      std::string error;
      peak = static_cast<long long>(jxtest::peakOf([&] { error = jxtest::run(L, r.command); }));
      ASSERT_EQ(error, "") << what;
      ASSERT_GT(peak, 4 * kMiB) << what << ": too small to show a refusal";
    }
    jx::Universe u(folder);
    lua_State* L = u.luaState();
    ASSERT_EQ(jxtest::run(L, r.setup), "") << what;
    lua_gc(L, LUA_GCCOLLECT, 0);
    MemoryBudget* budget = memoryBudget(L);
    ASSERT_TRUE(budget);
    const double left = double(peak - kMiB);
    budget->setLimit(static_cast<std::size_t>(universeHeldBytes(L) + left));
    const Fingerprint before = fingerprint(L, r.changed);
    std::string error;
    const long long refusedPeak = static_cast<long long>(jxtest::peakOf([&] { error = jxtest::run(L, r.command); }));
    EXPECT_EQ(error.rfind(std::string("std::runtime_error: '") + r.name + ": would take ", 0), 0u) << what << ": "
                                                                                                  << error;
    EXPECT_NE(error.find(" left of this universe's memory ("), std::string::npos) << what << ": " << error;
    EXPECT_LE(refusedPeak, left) << what;
    EXPECT_TRUE(fingerprint(L, r.changed) == before) << what;
    EXPECT_EQ(jxtest::run(L, r.refused), "") << what;
    EXPECT_EQ(jxtest::run(L, "X = cube()"), "") << what;
    budget->setLimit(static_cast<std::size_t>(universeHeldBytes(L) + 3.0 * peak));
    EXPECT_EQ(jxtest::run(L, r.command), "") << what;
    std::printf("%-20s peak %6.1f MiB, refused holding %5.1f MiB\n", r.name, double(peak) / kMiB,
                double(refusedPeak) / kMiB);
  }
}

/* A figure of a refusal ("3.9 KiB"), in bytes; -1 when it is none. */
double figureBytes(const std::string& number, const std::string& unit) {
  const double n = std::stod(number);
  if (unit == "bytes") return n;
  if (unit == "KiB") return n * 1024;
  if (unit == "MiB") return n * kMiB;
  if (unit == "GiB") return n * 1024 * kMiB;
  return -1;
}

/* A refusal's figures say what was asked and what is left in a unit that
   shows them, with decimals enough to show which is more: the set of a
   cube's faces read "would take 0.0 MiB, more than the 0.0 MiB left", a
   cube a little past what is left "0.5 MiB, more than the 0.5 MiB". */
TEST(CommandRefusals, TheFiguresShowWhatWasAskedAndWhatIsLeft) {
  struct Row {
    const char* what;
    const char* command;
    double left;
    const char* unit;
  };
  // Within 0.05 KiB, the two round alike at one decimal.
  const Row rows[] = {
      {"a set of a cube's faces", "S = M:select_all_faces()", 300, "bytes"},
      {"a set with a kilobyte left", "S = M:select_all_faces()", 1200, "KiB"},
      {"a cube a little past what is left", "C = cube()", jx::limits::kFixedMeshBytes - 20, "KiB"},
  };
  // Leaves n bytes to commands from the moment it is called, so that the
  // chunk's own allocations do not blur what the command finds left.
  const lua_CFunction leave = [](lua_State* L) -> int {
    memoryBudget(L)->setLimit(
        static_cast<std::size_t>(universeHeldBytes(L) + jx::LuaHeap::kReserve + lua_tonumber(L, 1)));
    return 0;
  };
  const std::regex figures("would take ([0-9.]+) (bytes|KiB|MiB|GiB), more than the ([0-9.]+) (bytes|KiB|MiB|GiB) left");
  for (const Row& r : rows) {
    jx::Universe u(programFolder());
    lua_State* L = u.luaState();
    ASSERT_EQ(jxtest::run(L, "M = cube()"), "") << r.what;
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_register(L, "leave", leave);
    const std::string error = jxtest::run(L, "leave(" + std::to_string(r.left) + ") " + r.command);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(error, m, figures)) << r.what << ": " << error;
    EXPECT_GT(figureBytes(m[1], m[2]), figureBytes(m[3], m[4])) << r.what << ": " << error;
    EXPECT_GT(figureBytes(m[3], m[4]), 0) << r.what << ": " << error;
    EXPECT_EQ(m[4].str(), r.unit) << r.what << ": " << error;
    std::printf("%-34s %s\n", r.what, error.c_str());
  }
}

/* The native bytes the universe holds, as its budget counts them. */
double native(lua_State* L) { return double(memoryBudget(L)->nativeHeld()); }

double heldBy(lua_State* L, const char* global) {
  luabind::object o = luabind::globals(L)[global];
  if (boost::optional<boost::shared_ptr<jx::Mesh> > m = luabind::object_cast_nothrow<boost::shared_ptr<jx::Mesh> >(o))
    return double((*m)->heldBytes());
  return double(luabind::object_cast<jx::gc::Turtle*>(o)->heldBytes());
}

/* What the universe holds goes down as objects are freed: a mesh held by a
   node and a script is counted once, and for as long as either holds it;
   a set, a grown mesh, a turtle's saved states follow what they hold. */
TEST(HeldCount, FollowsWhatObjectsHoldUntilTheyAreFreed) {
  boost::shared_ptr<jx::Mesh> kept;
  {
    jx::Universe u(programFolder());
    lua_State* L = u.luaState();
    const double base = native(L);
    ASSERT_EQ(jxtest::run(L, "M = cylinder(1000)"), "");
    const double mesh = heldBy(L, "M");
    EXPECT_EQ(native(L), base + mesh);
    // A node shares it; the script lets go; then the node.
    ASSERT_EQ(jxtest::run(L, "NODE = jx.meshnode(M) M = nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base + mesh);
    ASSERT_EQ(jxtest::run(L, "NODE = nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base);
    // A set of handles, while it lives.
    ASSERT_EQ(jxtest::run(L, "M = cylinder(1000) S = M:select_all_vertices()"), "");
    EXPECT_GT(native(L), base + heldBy(L, "M"));
    ASSERT_EQ(jxtest::run(L, "S = nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base + heldBy(L, "M"));
    // A mesh that grows, and two clones of it.
    ASSERT_EQ(jxtest::run(L, "M:subdivide(1) A, B = M:clone(), M:clone()"), "");
    EXPECT_EQ(native(L), base + heldBy(L, "M") + heldBy(L, "A") + heldBy(L, "B"));
    ASSERT_EQ(jxtest::run(L, "M, A, B = nil, nil, nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base);
    // A turtle's saved states, pushed and popped.
    ASSERT_EQ(jxtest::run(L, "T = jx.turtle() T:begin_cylinder() for i = 1, 100 do T:move(1):add_point(1) end "
                             "T:end_cylinder(1)"),
              "");
    const double turtle = native(L);
    EXPECT_EQ(turtle, base + heldBy(L, "T"));
    ASSERT_EQ(jxtest::run(L, "for i = 1, 10 do T:push() end"), "");
    EXPECT_GT(native(L), turtle + 10 * 100 * sizeof(jx::Mat4));
    EXPECT_EQ(native(L), base + heldBy(L, "T"));
    ASSERT_EQ(jxtest::run(L, "for i = 1, 10 do T:pop() end"), "");
    EXPECT_EQ(native(L), turtle);
    ASSERT_EQ(jxtest::run(L, "T = nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base);
    // A mesh on the universe's own list of nodes, and one the program keeps,
    // both past the Lua state's close.
    ASSERT_EQ(jxtest::run(L, "M = cylinder(500) KEPT = cylinder(600)"), "");
    u.addMesh(luabind::object_cast<boost::shared_ptr<jx::Mesh> >(luabind::globals(L)["M"]));
    kept = luabind::object_cast<boost::shared_ptr<jx::Mesh> >(luabind::globals(L)["KEPT"]);
    ASSERT_EQ(jxtest::run(L, "M, KEPT = nil, nil collectgarbage()"), "");
    EXPECT_EQ(native(L), base + double(u.meshNodes().back()->mMesh->heldBytes()) + double(kept->heldBytes()));
  }
  kept.reset();
}

using jxtest::mappedBytes;

/* What a script under a cap did: the error its setup ended with, how many
   of its objects it held then, whether a smaller script ran after it, and
   the universe's budget. */
struct Outcome {
  char error[512];
  int held;
  char after[256];
  double budget;
};

struct Script {
  const char* what;
  const char* name;  // the command refused
  std::string setup;
  std::string after;  // once the objects are let go: runs within the budget
  int most;           // of the objects setup tries to hold
};

/* A module whose setup holds its objects in HELD, run in a universe made
   under the cap. */
Outcome runModule(const Script& s, const std::string& sizes) {
  Outcome o = {};
  char folder[] = "/tmp/jexa-budget-XXXXXX";
  if (!mkdtemp(folder)) return o;
  std::ofstream(std::string(folder) + "/budget_module.lua")
      << "local m = {}\nfunction m.setup()\n  HELD = {}\n" << s.setup << "\nend\nreturn m\n";
  {
    jx::Universe u(programFolder());
    lua_State* L = u.luaState();
    o.budget = double(memoryBudget(L)->limit());
    u.setLuaPath(std::string(folder) + "/?.lua");
    jxtest::run(L, sizes);
    try {
      u.loadScript("budget_module");
    } catch (const std::exception& e) {
      std::snprintf(o.error, sizeof o.error, "%s", e.what());
    }
    lua_getglobal(L, "HELD");
    o.held = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    std::snprintf(o.after, sizeof o.after, "%s", jxtest::run(L, s.after).c_str());
  }
  std::filesystem::remove_all(folder);
  return o;
}

/* The scripts of a machine running out of memory: three large cones held
   in one setup, 20,000 pushes of a long recording, four clones of a large
   mesh, two large cones after a long recording. Under the cap each is
   refused by name before it allocates
   (never std::bad_alloc, never the child's death), and once the script
   lets go of what it held, the universe runs the same command again. */
void checkUnderCap(long long cap, const std::string& sizes) {
  const Script scripts[] = {
      {"three cones", "cone", "for i = 1, 3 do HELD[i] = cone(1, 1, CONE) end",
       "HELD = nil collectgarbage() A = cone(1, 1, CONE) X = cube()", 3},
      {"pushes", "push",
       "T = jx.turtle() T:begin_cylinder() for i = 1, 2000 do T:move(0.01):add_point(1) end\n"
       "for i = 1, 20000 do T:push() HELD[i] = true end",
       "for i = 1, #HELD do T:pop() end HELD = nil collectgarbage() T:push() X = cube()", 20000},
      {"clones", "clone", "M = cylinder(CYLINDER) for i = 1, 4 do HELD[i] = M:clone() end",
       "HELD = nil collectgarbage() A = M:clone() X = cube()", 4},
      {"points, cones", "cone",
       "T = jx.turtle() T:begin_cylinder() for i = 1, POINTS do T:move(0.001):add_point(1) end\n"
       "for i = 1, 2 do HELD[i] = cone(1, 1, CONE) end",
       "HELD = nil collectgarbage() A = cone(1, 1, CONE) X = cube()", 2},
  };
  for (const Script& s : scripts) {
    Outcome o = {};
    std::string why;
    ASSERT_TRUE(jxtest::runCapped(RLIMIT_AS, cap, [&] { return runModule(s, sizes); }, o, why)) << s.what << ": "
                                                                                                 << why;
    const std::string error = o.error;
    EXPECT_EQ(error.rfind("Lua error in budget_module.setup()\n", 0), 0u) << s.what << ": " << error;
    EXPECT_NE(error.find(std::string("std::runtime_error: '") + s.name + ": would take "), std::string::npos)
        << s.what << ": " << error;
    EXPECT_EQ(error.find("bad_alloc"), std::string::npos) << s.what << ": " << error;
    EXPECT_GE(o.held, 1) << s.what;
    EXPECT_LT(o.held, s.most) << s.what;
    EXPECT_STREQ(o.after, "") << s.what;
    std::printf("%-12s budget %7.1f MiB of a cap of %7.1f MiB: %d held, then %s\n", s.what, o.budget / kMiB,
                double(cap) / kMiB, o.held, error.substr(error.find('\n') + 1).c_str());
  }
}

class UnderACap : public ::testing::Test {
protected:
  void SetUp() override {
    if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's shadow memory counts against the address space";
  }
};

/* The budget is what the cap leaves beside what the program has mapped,
   less the allocator's share. */
TEST_F(UnderACap, TheBudgetIsWhatTheCapLeaves) {
  const long long cap = mappedBytes() + 1024 * kMiB;
  struct Got {
    double budget;
    double mapped;
  } got = {0, 0};
  std::string why;
  ASSERT_TRUE(jxtest::runCapped(
      RLIMIT_AS, cap, [] { return Got{double(MemoryBudget::machineLimit()), double(mappedBytes())}; }, got, why))
      << why;
  const double left = double(cap) - got.mapped;
  const double share = left / MemoryBudget::kAllocatorShare;
  EXPECT_LE(got.budget, left - share + kMiB);
  EXPECT_GE(got.budget, left - share - 4 * kMiB);
}

// At a fifteenth of the size, beside a quarter of a gigabyte: cones of
// 100,000 segments (131 MB by their figure, 93 MB held), recordings of
// 2000 points (about 300 kB a push), clones of a cylinder of 55,000
// segments (51 MB held, 76 MB by the figures), 500,000 points (78 MB in
// their lists' room).
TEST_F(UnderACap, EachScriptIsRefusedByName) {
  checkUnderCap(mappedBytes() + 256 * kMiB, "CONE = 100000 CYLINDER = 55000 POINTS = 500000");
}

/* What a runaway table under the cap came to: the error its pcall caught,
   what the universe held then, its budget; what a universe whose core
   module runs away failed with; and a command of a new universe after
   both closed. */
struct Runaway {
  char caught[256];
  double held;
  double budget;
  char core[256];
  char after[256];
};

Runaway runAway() {
  Runaway o = {};
  char folder[] = "/tmp/jexa-budget-XXXXXX";
  if (!mkdtemp(folder)) return o;
  std::ofstream(std::string(folder) + "/runaway_module.lua")
      << "local m = {}\nfunction m.setup()\n  CAUGHT = false\n  local t = {}\n"
         "  CAUGHT = select(2, pcall(function() for i = 1, 1e10 do t[i] = {i} end end))\nend\nreturn m\n";
  std::filesystem::create_directory(std::string(folder) + "/core");
  std::ofstream(std::string(folder) + "/core/main.lua") << "local t = {} for i = 1, 1e10 do t[i] = {i} end\n";
  {
    jx::Universe u(programFolder());
    lua_State* L = u.luaState();
    o.budget = double(memoryBudget(L)->limit());
    u.setLuaPath(std::string(folder) + "/?.lua");
    try {
      u.loadScript("runaway_module");
      lua_getglobal(L, "CAUGHT");
      std::snprintf(o.caught, sizeof o.caught, "%s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(nothing)");
      lua_pop(L, 1);
    } catch (const std::exception& e) {
      std::snprintf(o.caught, sizeof o.caught, "the load: %s", e.what());
    }
    o.held = universeHeldBytes(L);
  }
  try {
    jx::Universe u(std::string(folder) + "/");
    std::snprintf(o.core, sizeof o.core, "(made)");
  } catch (const std::exception& e) {
    std::snprintf(o.core, sizeof o.core, "%s", e.what());
  }
  {
    jx::Universe u(programFolder());
    std::snprintf(o.after, sizeof o.after, "%s", jxtest::run(u.luaState(), "X = cylinder(1000):clone()").c_str());
  }
  std::filesystem::remove_all(folder);
  return o;
}

/* A plain Lua loop that fills a table, under the cap: Lua's own heap is
   held to the budget the cap leaves, so the script's pcall catches Lua's
   "not enough memory" near the budget (never the child's death); the
   universe closes with its heap full (never Lua's panic). A core module
   that does the same fails its universe's making with it, and that
   universe too closes. Then a new one runs. */
void checkRunaway(long long cap) {
  Runaway o = {};
  std::string why;
  ASSERT_TRUE(jxtest::runCapped(RLIMIT_AS, cap, runAway, o, why)) << why;
  EXPECT_STREQ(o.caught, "not enough memory");
  EXPECT_GT(o.held, o.budget / 2);
  EXPECT_LE(o.held, o.budget);
  EXPECT_STREQ(o.core, "not enough memory");
  EXPECT_STREQ(o.after, "");
  std::printf("runaway table: held %7.1f MiB of a budget of %7.1f MiB under a cap of %7.1f MiB\n", o.held / kMiB,
              o.budget / kMiB, double(cap) / kMiB);
}

TEST_F(UnderACap, ARunawayTableEndsInNotEnoughMemory) { checkRunaway(mappedBytes() + 256 * kMiB); }

class BudgetAtFullSize : public UnderACap {};

TEST_F(BudgetAtFullSize, ARunawayTableEndsInNotEnoughMemory) { checkRunaway(2LL << 30); }

// A cap of 4 GiB on the whole program: cones of 1.5 million segments (1.97
// GB by their figure, 1.39 GB held), clones of a cylinder of 1.1 million
// (1.02 GB held, 1.52 GB by the figures), 8 million points (1.24 GB).
TEST_F(BudgetAtFullSize, EachScriptIsRefusedByName) {
  checkUnderCap(4LL << 30, "CONE = 1500000 CYLINDER = 1100000 POINTS = 8000000");
}

/* Memory the program freed may stay mapped (the allocator keeps the pages
   of the many small blocks of a set of handles, and an address-space cap
   counts them): a large cylinder, the set of all its faces let go and
   collected, an edge split, and the cylinder again. Under the cap each
   step is made or refused by name, never std::bad_alloc, and the universe
   goes on. */
void checkFreedMemory(long long cap, const std::string& sizes) {
  const Script s = {"freed memory", "",
                    "M = cylinder(CYLINDER)\n"
                    "local faces = M:select_all_faces() faces = nil collectgarbage() collectgarbage()\n"
                    "local f = M:select_random_face() jx.split_edge(M, jx.pos(f, f:v(0)))\n"
                    "HELD[1] = cylinder(CYLINDER)",
                    "X = cube()", 1};
  Outcome o = {};
  std::string why;
  ASSERT_TRUE(jxtest::runCapped(RLIMIT_AS, cap, [&] { return runModule(s, sizes); }, o, why)) << why;
  const std::string error = o.error;
  EXPECT_EQ(error.find("bad_alloc"), std::string::npos) << error;
  if (!error.empty()) {
    EXPECT_NE(error.find(": would take "), std::string::npos) << error;
  }
  EXPECT_STREQ(o.after, "");
  std::printf("budget %7.1f MiB of a cap of %7.1f MiB: %s\n", o.budget / kMiB, double(cap) / kMiB,
              error.empty() ? "made" : error.substr(error.find('\n') + 1).c_str());
}

// At a sixteenth of the size, beside a quarter of a gigabyte: a cylinder
// of 75,000 segments (67 MB held), its set of 300,000 faces.
TEST_F(UnderACap, FreedMemoryFailsNoCommandItAdmits) {
  checkFreedMemory(mappedBytes() + 256 * kMiB, "CYLINDER = 75000");
}

// Cylinders of 1.2 million segments (1.1 GB held, 1.57 GB by the figure)
// under caps of 3 and 4 GiB: the set of faces leaves 730 MB mapped.
TEST_F(BudgetAtFullSize, FreedMemoryFailsNoCommandItAdmits) {
  checkFreedMemory(3LL << 30, "CYLINDER = 1200000");
  checkFreedMemory(4LL << 30, "CYLINDER = 1200000");
}

}  // namespace

namespace {

/* A fake /proc and control-group mount in a folder of their own, removed
   with it: files written by their path under the folder. */
class FakeSystem {
public:
  FakeSystem() {
    char folder[] = "/tmp/jexa-groups-XXXXXX";
    if (mkdtemp(folder)) mDir = folder;
    mFiles.proc = mDir + "/proc";
    mFiles.cgroup = mDir + "/cgroup";
  }
  ~FakeSystem() {
    if (!mDir.empty()) std::filesystem::remove_all(mDir);
  }
  void write(const std::string& path, const std::string& text) const {
    const std::filesystem::path p = mDir + "/" + path;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  const jx::SystemFiles& files() const { return mFiles; }

private:
  std::string mDir;
  jx::SystemFiles mFiles;
};

std::string mib(long long n) { return std::to_string(n << 20) + "\n"; }

/* The budget is no larger than what the process's control groups leave:
   the least, over its group and those above it, of the limit less the
   use, the inactive file pages not counted as used; cgroup v2 and v1, a
   v1 path the mount does not show (a container's), no limit at all. The
   budget reads its groups again for a large request. */
TEST(GroupLimit, TheBudgetFollowsAFakeGroupsLimit) {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  const double physical = 0.75 * double(pages) * double(pageSize);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string> > files;
    double left;  // what the groups leave; 0 for no limit
  };
  const Case cases[] = {
      {"v2, a slice's limit above the group",
       {{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
        {"cgroup/user.slice/app.scope/memory.max", "max\n"},
        {"cgroup/user.slice/app.scope/memory.current", mib(100)},
        {"cgroup/user.slice/memory.max", mib(512)},
        {"cgroup/user.slice/memory.current", mib(200)},
        {"cgroup/user.slice/memory.stat", "anon 1000\nfile 999\ninactive_file " + mib(50)}},
       512.0 - (200 - 50)},
      {"v2, the group's own limit, the tighter",
       {{"proc/self/cgroup", "0::/a/b\n"},
        {"cgroup/a/b/memory.max", mib(300)},
        {"cgroup/a/b/memory.current", mib(250)},
        {"cgroup/a/memory.max", mib(4096)},
        {"cgroup/a/memory.current", mib(1000)}},
       50},
      {"v1 beside an empty v2 line",
       {{"proc/self/cgroup", "9:name=systemd:/\n4:memory:/docker/abc\n1:cpu:/\n0::/\n"},
        {"cgroup/memory/docker/abc/memory.limit_in_bytes", mib(1024)},
        {"cgroup/memory/docker/abc/memory.usage_in_bytes", mib(300)},
        {"cgroup/memory/docker/abc/memory.stat", "cache 5\ntotal_inactive_file " + mib(100)},
        {"cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"cgroup/memory/memory.usage_in_bytes", mib(1 << 24)}},
       1024.0 - (300 - 100)},
      {"v1, a path the mount does not show",
       {{"proc/self/cgroup", "4:cpu,memory:/host/group/path\n"},
        {"cgroup/memory/memory.limit_in_bytes", mib(700)},
        {"cgroup/memory/memory.usage_in_bytes", mib(100)}},
       600},
      {"a group past its limit", {{"proc/self/cgroup", "0::/g\n"},
        {"cgroup/g/memory.max", mib(100)}, {"cgroup/g/memory.current", mib(150)}}, -1},
      {"no limit", {{"proc/self/cgroup", "0::/g\n"}, {"cgroup/g/memory.max", "max\n"},
        {"cgroup/g/memory.current", mib(150)}}, 0},
      {"no group file", {}, 0},
  };
  for (const Case& c : cases) {
    const FakeSystem system;
    for (const auto& [path, text] : c.files) system.write(path, text);
    const double groups = c.left < 0 ? 0.0 : c.left * kMiB;
    EXPECT_EQ(jx::groupMemoryLeft(system.files()), c.left == 0 ? std::numeric_limits<double>::infinity() : groups)
        << c.what;
    double limit = std::min(physical, jx::addressSpaceLeft(system.files()));
    if (c.left != 0) limit = std::min(limit, groups);
    const double budget = double(MemoryBudget::machineLimit(system.files()));
    EXPECT_NEAR(budget, limit - limit / MemoryBudget::kAllocatorShare, 1.0) << c.what;
    EXPECT_EQ(double(MemoryBudget(system.files()).limit()), budget) << c.what;
  }

  // For a large request the groups are read again: after kLiveSeconds, or
  // at once when the last reading falls short of it.
  const FakeSystem system;
  system.write("proc/self/cgroup", "0::/g\n");
  system.write("cgroup/g/memory.max", mib(1024));
  system.write("cgroup/g/memory.current", mib(224));
  const MemoryBudget budget(system.files());
  const double share = 1 - 1.0 / MemoryBudget::kAllocatorShare;
  EXPECT_NEAR(double(budget.limit()), 800 * kMiB * share, 1.0);
  const double step = MemoryBudget::kAllocatorStep;
  EXPECT_NEAR(budget.machineLeft(0, 64 * kMiB), 800 * kMiB * share - step, 1.0);
  system.write("cgroup/g/memory.current", mib(1000));
  EXPECT_NEAR(budget.machineLeft(0, 780 * kMiB), 24 * kMiB * share - step, 1.0);
  system.write("cgroup/g/memory.current", mib(524));
  usleep(useconds_t(MemoryBudget::kLiveSeconds * 2e6));
  EXPECT_NEAR(budget.machineLeft(0, 64 * kMiB), 500 * kMiB * share - step, 1.0);
  // Between readings the program's mapping is taken to grow by more than
  // the count, and a quarter of what was left is read again. The second
  // call must come while the first one's reading is live: where the machine
  // stalled the test longer than that, the two are tried again.
  double read = 0, live = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    system.write("cgroup/g/memory.current", mib(224));
    const auto start = std::chrono::steady_clock::now();
    read = budget.machineLeft(100 * kMiB, 64 * kMiB);
    system.write("cgroup/g/memory.current", mib(324));
    live = budget.machineLeft(101 * kMiB, 64 * kMiB);
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
        MemoryBudget::kLiveSeconds)
      break;
    usleep(useconds_t(MemoryBudget::kLiveSeconds * 2e6));
  }
  EXPECT_NEAR(read, 800 * kMiB * share - step, 1.0);
  EXPECT_NEAR(live, 800 * kMiB * share - step - MemoryBudget::kMappedPerHeld * kMiB, 1.0);
  EXPECT_NEAR(budget.machineLeft(100 * kMiB + 200 * kMiB, 64 * kMiB), 700 * kMiB * share - step, 1.0);
}

}  // namespace
