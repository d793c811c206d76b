/* Every kind of object a script can hold counts against its universe's
   budget as malloc takes it: its userdata on Lua's heap, and the blocks
   beyond it (luabind's holder where the userdata's buffer is too small,
   the C++ object the holder owns, a mesh's or a set's elements). The kinds
   are the classes the bindings registered, each with the ways a script
   makes one; a class registered without a row fails the test. */

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/detail/class_rep.hpp>

#include "jx/limits/capped.h"
#include "jx/binding/lua_heap.h"
#include "jx/script/memorybudget.h"
#include "jx/script/universe.h"
#include "jx/script/interface_walk.h"
#include "support/heap.h"
#include "support/sanitizers.h"

namespace {

using jx::bindings::memoryBudget;
using jx::bindings::universeHeldBytes;

const long long kMiB = 1 << 20;

std::string programFolder() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

// What each row's expressions may use.
const char* const kFixtures =
    "M = cube() F = M:select_random_face() V = F:v(0)\n"
    "P3, A4, Q4 = vec3(1, 2, 3), mat4(), quat()\n";

struct Row {
  std::string kind, make;
};

/* The ways a script makes an object of each class, by the class's name. */
const std::map<std::string, std::vector<std::string>>& makers() {
  static const std::map<std::string, std::vector<std::string>> rows = {
      {"vec3", {"vec3(1, 2, 3)", "P3 + P3"}},
      {"mat4", {"mat4()", "A4 * A4"}},
      {"quat", {"quat()", "Q4 * Q4"}},
      {"pos", {"jx.pos(F, V)"}},
      {"vertex", {"M:select_random_vertex()"}},
      {"face", {"M:select_random_face()"}},
      {"vertexset", {"M:select_all_vertices()"}},
      {"faceset", {"M:select_all_faces()"}},
      {"mesh", {"cube()", "M:clone()"}},
      {"node", {"jx.node()"}},
      {"meshnode", {"jx.meshnode(M)"}},
      {"turtle", {"jx.turtle()"}},
  };
  return rows;
}

/* Ways whose native memory outlives the script object that made it: the
   vertex handle a position keeps after the handle's own object went, and
   the mesh's list entry for it. Counted by no object, such memory is held
   only by the machine's reading where the machine limits what the program
   maps (lua_heap.h), so these run under the cap alone. */
const std::vector<Row>& cappedOnly() {
  static const std::vector<Row> rows = {{"pos", "jx.pos(F, F:v(0))"}, {"vertex", "F:v(0)"}};
  return rows;
}

/* Classes of which a script makes none: the one universe a state has, and
   a scope that only holds the primitives' factories. */
const std::set<std::string>& madeByNone() {
  static const std::set<std::string> names = {"universe", "primitives"};
  return names;
}

/* Every registered class's rows; the names of classes with none. */
std::vector<Row> rowsOfEveryClass(std::set<std::string>& missing) {
  jx::Universe u(programFolder());
  std::set<std::string> classes;
  jxtest::InterfaceWalk walk;
  walk.value = [&](const std::string&, int index) {
    if (luabind::detail::is_class_rep(u.luaState(), index))
      classes.insert(static_cast<luabind::detail::class_rep*>(lua_touserdata(u.luaState(), index))->name());
  };
  jxtest::walkInterface(u.luaState(), walk);
  std::vector<Row> rows;
  for (const std::string& c : classes) {
    auto found = makers().find(c);
    if (found != makers().end())
      for (const std::string& m : found->second) rows.push_back({c, m});
    else if (!madeByNone().count(c))
      missing.insert(c);
  }
  for (const auto& m : makers()) EXPECT_TRUE(classes.count(m.first)) << m.first << " is no longer registered";
  return rows;
}

std::vector<Row> checkedRows() {
  std::set<std::string> missing;
  std::vector<Row> rows = rowsOfEveryClass(missing);
  for (const std::string& c : missing) ADD_FAILURE() << "class " << c << " has no row of how a script makes one";
  return rows;
}

std::string global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(nothing)";
  lua_pop(L, 1);
  return text;
}

/* What a universe counts grows with what malloc takes for the objects a
   script holds: 4000 of each kind in a table. Uncounted, a vec3's holder
   and its C++ object (two blocks of malloc's beside the userdata) were
   half of what it took. */
TEST(ScriptObjects, EachKindCountsWhatMallocTakesForIt) {
  if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's allocator keeps malloc's own count apart";
  for (const Row& r : checkedRows()) {
    jx::Universe u(programFolder());
    lua_State* L = u.luaState();
    u.runScript(kFixtures);
    u.runScript("T = {} for i = 1, 4000 do T[i] = false end collectgarbage() collectgarbage()");
    malloc_trim(0);
    const double counted0 = universeHeldBytes(L), taken0 = double(jxtest::heapInUse());
    u.runScript("CAUGHT = select(2, pcall(function() for i = 1, 4000 do T[i] = " + r.make + " end end))");
    const double counted = universeHeldBytes(L) - counted0, taken = double(jxtest::heapInUse()) - taken0;
    ASSERT_EQ(global(L, "CAUGHT"), "(nothing)") << r.make;
    EXPECT_GE(counted, 0.9 * taken) << r.make << ": counted " << counted / 4000 << " bytes an object, malloc took "
                                    << taken / 4000;
  }
}

struct Runaway {
  char caught[256];
  char after[256];
  double budget;
};

/* Under an address-space cap, a script that makes objects of a kind in a
   table until it is refused: the refusal is a script error (Lua's "not
   enough memory", the command's "<name>: not enough memory" or "would
   take"), never std::bad_alloc nor the program's death, and once the
   table is let go the universe makes the object again. */
TEST(ScriptObjects, ARunawayOfEachKindEndsInARefusalUnderACap) {
  if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's shadow memory counts against the address space";
  std::vector<Row> rows = checkedRows();
  rows.insert(rows.end(), cappedOnly().begin(), cappedOnly().end());
  for (const Row& r : rows) {
    auto runAway = [&] {
      Runaway o = {};
      jx::Universe u(programFolder());
      lua_State* L = u.luaState();
      o.budget = double(memoryBudget(L)->limit());
      u.runScript(kFixtures);
      u.runScript("local t = {}\nCAUGHT = select(2, pcall(function() for i = 1, 1e10 do t[i] = " + r.make +
                  " end end))");
      std::snprintf(o.caught, sizeof o.caught, "%s", global(L, "CAUGHT").c_str());
      u.runScript("collectgarbage() collectgarbage() AFTER = select(2, pcall(function() X = " + r.make + " end))");
      std::snprintf(o.after, sizeof o.after, "%s", global(L, "AFTER").c_str());
      return o;
    };
    Runaway o = {};
    std::string why;
    ASSERT_TRUE(jxtest::runCapped(RLIMIT_AS, jxtest::mappedBytes() + 128 * kMiB, runAway, o, why)) << r.make << ": "
                                                                                                  << why;
    const std::string caught = o.caught;
    EXPECT_TRUE(caught == "not enough memory" || caught.find(": not enough memory") != std::string::npos ||
                caught.find(": would take ") != std::string::npos)
        << r.make << ": " << caught;
    EXPECT_EQ(caught.find("bad_alloc"), std::string::npos) << r.make << ": " << caught;
    EXPECT_STREQ(o.after, "(nothing)") << r.make;
    std::printf("%-26s budget %6.1f MiB: %s\n", r.make.c_str(), o.budget / kMiB, o.caught);
  }
}

}  // namespace
