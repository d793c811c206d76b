// Scripts that make new meshes, turtles and sets every tick and never call
// the collector: memory stays level, because the bindings tell the collector
// about the native memory behind what they hand out.

#include "host_support.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "jx/binding/lua_heap.h"
#include "jx/script/memorybudget.h"
#include "support/heap.h"
#include "support/sanitizers.h"

namespace {

using hosttest::Capture;
using hosttest::HostTest;

const size_t MB = size_t(1) << 20;

/* VmRSS in bytes. Under AddressSanitizer the quarantine holds freed blocks
   back and the resident set says little, so its allocator's own count of
   the bytes in use stands in. */
size_t resident() {
#if JXTEST_ASAN
  return jxtest::heapInUse();
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
#endif
}

class NativeMemoryTest : public HostTest {
protected:
  /* Runs the module's ticks and returns how far measure() rose above its
     value at tick `from`, at the worst tick after it of every tenth (the
     allocator's count walks its free lists: not at every tick). */
  template <class Measure>
  size_t riseAfter(const std::string& name, int from, int ticks, Measure measure) {
    universe->loadScript(name);
    size_t base = 0, worst = 0;
    for (int tick = 1; tick <= ticks; ++tick) {
      universe->update(0.01);
      if (tick == from) base = worst = measure();
      if (tick > from && tick % 10 == 0) worst = std::max(worst, measure());
    }
    return worst - base;
  }
};

/* A new turtle every tick with ten small tubes, pushed and popped, and the
   node's mesh replaced by the turtle's: about a megabyte of native memory
   per tick behind two small userdata. */
const char* const kTubes =
    "local tubes = {}\n"
    "local node\n"
    "local function build()\n"
    "  local t = jx.turtle()\n"
    "  for i = 1, 10 do\n"
    "    t:push()\n"
    "    t:roll(0.6 * i):pitch(0.4)\n"
    "    for k = 1, 4 do t:move(0.1):add_point(3) end\n"
    "    t:end_cylinder(3)\n"
    "    t:pop()\n"
    "  end\n"
    "  return t:mesh()\n"
    "end\n"
    "function tubes.setup()\n"
    "  node = jx.meshnode(build())\n"
    "  tubes.jxu:add(node)\n"
    "end\n"
    "function tubes.update(dt) node:set_mesh(build()) end\n"
    "return tubes\n";

/* The sanitizer build runs these ticks some thirty times slower; fewer of
   them still make several times the bound after tick 100. */
const int kTubeTicks = JXTEST_ASAN ? 350 : 2000;

TEST_F(NativeMemoryTest, TubesRebuiltEveryTickKeepMemoryLevel) {
  module("tubes", kTubes);
  EXPECT_LT(riseAfter("tubes", 100, kTubeTicks, resident), 40 * MB);
}

/* One kind of object made anew each tick by made, after the module's
   first lines (prelude) ran; the last one made is kept until the next
   tick. Each makes enough that without the collector's pacing the heap
   would rise far past the bound. */
struct Maker {
  const char* kind;
  const char* prelude;
  const char* made;
  int ticks;
};

TEST_F(NativeMemoryTest, EveryKindOfObjectScriptsMakeIsCollectedInPace) {
  // A grid of 40 x 40 vertices to load.
  {
    std::ofstream off(folder.path() + "/grid.off");
    off << "OFF\n1600 3042 0\n";
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) off << i << " " << j << " 0\n";
    for (int i = 0; i < 39; ++i)
      for (int j = 0; j < 39; ++j) {
        const int a = 40 * i + j, b = a + 1, c = a + 40, d = c + 1;
        off << "3 " << a << " " << c << " " << b << "\n3 " << b << " " << c << " " << d << "\n";
      }
  }
  const std::string load = "jx.mesh.load('" + folder.path() + "/grid.off')";
  const Maker makers[] = {
      {"primitives", "", "sphere()", 300},
      {"meshes of a function", "local function f(x, y, z) return x * x + y * y + z * z - 0.6 end",
       "iso(12, f)", 400},
      {"loaded meshes", "", load.c_str(), 150},
      {"copies", "local held = sphere()", "held:clone()", 300},
      {"subdivisions", "local function make() local c = cube() c:subdivide(3) return c end", "make()", 600},
      {"vertex sets", "local held = sphere()", "held:select_all_vertices()", 800},
      {"face sets", "local held = sphere()", "held:select_all_faces()", 800},
      {"turtles with tubes",
       "local function make()\n"
       "  local t = jx.turtle()\n"
       "  for i = 1, 10 do\n"
       "    t:push() t:roll(0.6 * i)\n"
       "    for k = 1, 8 do t:move(0.1):add_point(3) end\n"
       "    t:end_cylinder(3) t:pop()\n"
       "  end\n"
       "  return t\n"
       "end",
       "make()", 800},
  };
  int n = 0;
  for (const Maker& m : makers) {
    // A universe of its own: every module loaded into one runs each tick.
    universe.reset(new jx::Universe(folder.path() + "/"));
    const std::string name = "maker" + std::to_string(++n);
    module(name, std::string("local m = {}\nlocal made\n") + m.prelude +
                     "\nfunction m.setup() end\nfunction m.update(dt) made = " +
                     m.made + " end\nreturn m\n");
    EXPECT_LT(riseAfter(name, 10, m.ticks, jxtest::heapInUse), 24 * MB) << m.kind;
  }
}

/* The collector is stepped for the spheres' charges between the script's
   instructions: a finaliser's error there must be dropped, not raised into
   the script. */
TEST_F(NativeMemoryTest, AFinalisersErrorDuringAChargedStepStaysOutOfTheScript) {
  module("finaliser",
         "local m = {}\n"
         "function m.setup() end\n"
         "function m.update(dt)\n"
         "  local p = newproxy(true)\n"
         "  getmetatable(p).__gc = function() finalised = true error('from a finaliser') end\n"
         "  p = nil\n"
         "  for i = 1, 40 do local s = sphere() end\n"
         "end\n"
         "return m\n");
  universe->loadScript("finaliser");
  EXPECT_NO_THROW(universe->update(0.01));
  EXPECT_EQ("true", eval("finalised"));
}

/* Script finalisers that make meshes, many of them each tick: the
   collector must never be stepped from inside a finaliser. Lua 5.1 lets a
   finaliser's step run a cycle inside the one that runs the finaliser, and
   what is made then escapes the collector (the sanitizer build reports the
   meshes leaked) or is freed while luabind still uses it (seen on reload,
   which deletes the universe). */
TEST_F(NativeMemoryTest, FinalisersThatMakeMeshesNeverStepTheCollector) {
  module("makers",
         "local m = {}\n"
         "function m.setup() end\n"
         "function m.update(dt)\n"
         "  for i = 1, 20 do\n"
         "    local p = newproxy(true)\n"
         "    getmetatable(p).__gc = function() made = (made or 0) + 1 local s = sphere() end\n"
         "  end\n"
         "end\n"
         "return m\n");
  universe->loadScript("makers");
  for (int tick = 0; tick < 100; ++tick) ASSERT_NO_THROW(universe->update(0.01));
  EXPECT_NE("nil", eval("made"));
  universe.reset();
}

/* Lua's own heap is held to the universe's budget, beside what its objects
   hold: a runaway table, string or coroutine ends in Lua's "not enough
   memory" inside the script, where pcall catches it, a table having filled
   the room the budget left less the reserve; uncaught, the call it ran in
   fails with it. Then the universe closes and a new one runs. */
TEST_F(HostTest, ARunawayTableEndsInNotEnoughMemoryWithinTheBudget) {
  const std::string fill = "local t = {} for i = 1, 1e9 do t[i] = {i} end";
  struct Row {
    const char* what;
    std::string setup;   // a module's
    std::string update;  // a module's, run until it fails
    std::string command;
    std::string failure;  // what the load, the update or the command said
    bool fills = true;    // the heap up to the budget, by small steps
  };
  const Row rows[] = {
      {"caught in setup", "CAUGHT = select(2, pcall(function() " + fill + " end))", "", "", ""},
      {"a string caught in setup", "CAUGHT = select(2, pcall(function() local s = 'x' for i = 1, 64 do s = s .. s end end))",
       "", "", "", false},
      {"caught in a coroutine",
       "CAUGHT = select(2, pcall(coroutine.wrap(function() " + fill + " end)))", "", "", ""},
      {"caught in a finaliser",
       "local p = newproxy(true) getmetatable(p).__gc = function() CAUGHT = select(2, pcall(function() " + fill +
           " end)) end p = nil collectgarbage()",
       "", "", ""},
      {"uncaught in setup", fill, "", "", "Lua error in runaway.setup()\n! not enough memory"},
      {"uncaught in update", "T = {}", "for i = 1, 1e4 do T[#T + 1] = {} end", "", "Lua error: not enough memory"},
      {"uncaught in a command", "", "", fill, "not enough memory\n"},
  };
  const double kRoom = 16 << 20;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    universe.reset(new jx::Universe(folder.path() + "/"));
    jx::bindings::MemoryBudget* budget = jx::bindings::memoryBudget(L());
    const double held = jx::bindings::universeHeldBytes(L());
    budget->setLimit(static_cast<std::size_t>(held + kRoom));
    module("runaway", "local M = {}\nfunction M.setup() CAUGHT = false " + r.setup + " end\nfunction M.update() " +
                          r.update + " end\nreturn M\n");
    std::string failure = thrown([&] { universe->loadScript("runaway"); });
    for (int tick = 0; failure == "no throw" && !r.update.empty() && tick < 10000; ++tick)
      failure = thrown([&] { universe->update(0.01); });
    if (!r.command.empty()) {
      Capture err(std::cerr);
      universe->runScript(r.command);
      failure = err.text();
    }
    EXPECT_EQ(failure, r.failure.empty() ? "no throw" : r.failure);
    if (r.failure.empty()) {
      EXPECT_EQ(eval("CAUGHT"), "not enough memory");
    }
    const double after = jx::bindings::universeHeldBytes(L());
    // Within the budget, most of the reserve still kept; filled.
    EXPECT_LE(after, double(budget->limit()) - double(jx::LuaHeap::kReserve) / 2);
    if (r.fills) {
      EXPECT_GT(after, held + kRoom / 4);
    }
    universe.reset();
    universe.reset(new jx::Universe(folder.path() + "/"));
    EXPECT_EQ(eval("type(cube())"), "userdata");
  }
}

/* A heap filled to its last bytes and then let go of holds nothing but
   garbage, which Lua 5.1 collects only as it allocates, and every
   allocation fails: the next call into the scripts failed before its
   first line ("Lua error: not enough memory" from every update after). So
   the call after a refusal collects first, and runs. Filled by a chain of
   tables (refused by Lua), of vec3s and of turtles (refused as script
   objects), each way of calling in after. */
TEST_F(HostTest, TheCallAfterAFullHeapWasLetGoOfRuns) {
  struct Row {
    const char* what;
    const char* link;  // one more link of the chain, onto head
  };
  const Row rows[] = {
      {"tables", "head = {head}"},
      {"vec3s", "head = {vec3(1, 2, 3), head}"},
      {"turtles", "head = {jx.turtle(), head}"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    universe.reset(new jx::Universe(folder.path() + "/"));
    hosttest::giveRoom(L(), 8 << 20);
    // The link is made by one function, so that each try allocates only
    // the link: the chain ends within a link of the budget.
    module("letgo", std::string("local M = {}\nlocal head\nlocal function link() ") + r.link +
                        " end\nfunction M.setup() while pcall(link) do end FILLED = true head = nil end\n"
                        "function M.update() UPDATED = (UPDATED or 0) + 1 end\nreturn M\n");
    EXPECT_EQ(thrown([&] { universe->loadScript("letgo"); }), "no throw");
    EXPECT_EQ(eval("FILLED"), "true");
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(thrown([&] { universe->update(0.01); }), "no throw") << tick;
    EXPECT_EQ(eval("UPDATED"), "3");
    Capture err(std::cerr);
    universe->runScript("local t = {} for i = 1, 1000 do t[i] = {i} end MADE = #t");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(eval("MADE"), "1000");
  }
}

}  // namespace
