// Script finalizers that run while their universe is deleted, when Lua
// finalizes everything at once, luabind's own records too: they may make
// and use script objects as in any collection, and cannot end the program.

#include "host_support.h"

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bindings_lua.h"
#include "support/heap.h"
#include "support/sanitizers.h"
#include "jx/common/heldmemory.h"
#include "jx/script/bindings.h"
#include "jx/script/closing.h"
#include "jx/script/memorybudget.h"
#include "jx/script/replacedfunctions.h"

namespace {

using hosttest::Capture;
using hosttest::giveRoom;
using hosttest::HostTest;

// note(text): what the finalizers did, in turn.
std::vector<std::string> gNotes;

int noteFn(lua_State* L) {
  gNotes.push_back(luaL_checkstring(L, 1));
  return 0;
}

typedef std::vector<std::string> Notes;

/* A body run by a finalizer, with self the object finalized: store(self, x)
   keeps x in that object, kept(self) gives it back. after runs once the
   object, M.keep.it, is made (what its module makes later). What the body
   notes in an ordinary collection and at the universe's deletion. */
struct Finalizer {
  const char* what;
  const char* body;
  const char* after;
  Notes collected;
  Notes closing;
};

const char* const kVector = " local v = vec3(1, 2, 3) note(tostring(v.x + v.y + v.z))";

const Finalizer kFinalizers[] = {
    {"collect, then a vector", "collectgarbage()", "", {"6"}, {"6"}},
    {"a copy of collectgarbage the script took", "cg() cg('step', 100000)", "", {"6"}, {"6"}},
    {"a step, then a vector", "collectgarbage('step', 100000)", "", {"6"}, {"6"}},
    {"restart with steps that finish a cycle, then tables",
     "collectgarbage('setstepmul', 1000000) collectgarbage('restart') for i = 1, 100 do local t = {i} end", "", {"6"},
     {"6"}},
    {"collect, then a matrix", "collectgarbage() note(tostring(mat4() == mat4()))", "", {"true", "6"}, {"true", "6"}},
    {"collect, then a mesh",
     "collectgarbage() local n = 0 for v in cube():select_all_vertices().all do n = n + 1 end note(tostring(n))", "",
     {"8", "6"}, {"8", "6"}},
    {"collect, then a mesh kept", "collectgarbage() store(self, cube())", "", {"6"}, {"6"}},
    {"a large mesh the bindings charge to the collector", "local c = cylinder(10000)", "", {"6"}, {"6"}},
    // What a finalizer makes and keeps while closing is finalized too.
    {"a proxy made and kept",
     "local q = newproxy(true) getmetatable(q).__gc = function() note('kept proxy') end store(self, q)", "", {"6"},
     {"6", "kept proxy"}},
    // lua_close finalizes newest first: the class record before the object.
    {"a class defined after the object", "note(tostring(Late() ~= nil))", "class 'Late' function Late:__init() end",
     {"true", "6"}, {"true", "6"}},
    // The walk is newer: it is finalized first, and then at its end.
    {"a walk finalized before", "note(tostring(kept(self)()))", "store(M.keep.it, cube():select_all_vertices().all)",
     {"nil", "6"}, {"nil", "6"}},
    // Three heaps' worth: while closing no collection may run, so the heap
    // stops growing at half its size again, and so does the finalizer (how
    // much is left then is not known: no vector after it).
    {"allocating three times the heap",
     "local ok, e = pcall(function() local t = {}\n"
     "  for i = 1, collectgarbage('count') * 3 / 64 do t[i] = string.rep('x', 65536) .. i end end)\n"
     "note(ok and 'allocated' or e) do return end",
     "", {"allocated"}, {"not enough memory"}},
};

/* Where the finalizer's object comes from: a proxy with a __gc, or an
   instance of a script class with a __finalize. */
struct Holder {
  const char* what;
  const char* make;
  const char* store;
  const char* kept;
};

const Holder kHolders[] = {
    {"a proxy's __gc", "local p = newproxy(true) getmetatable(p).__gc = finalize M.keep.it = p",
     "getmetatable(self).kept = x", "getmetatable(self).kept"},
    {"a class's __finalize", "M.keep.it = Keeper()", "self.kept = x", "self.kept"},
};

std::string moduleText(const Holder& h, const Finalizer& f) {
  return std::string("local M = {keep = {}}\n"
                     "local cg, note, vec3 = collectgarbage, note, vec3\n"
                     "local function store(self, x) ") +
         h.store + " end\nlocal function kept(self) return " + h.kept + " end\nlocal function finalize(self) " +
         f.body + kVector +
         " end\n"
         "class 'Keeper'\n"
         "function Keeper:__init() end\n"
         "function Keeper:__finalize() finalize(self) end\n"
         "function M.setup() " +
         h.make + "\n" + f.after +
         " end\n"
         "function M.update(dt) end\n"
         "return M\n";
}

TEST_F(HostTest, FinalizersMakeScriptObjectsWhileTheUniverseIsDeleted) {
  for (const Holder& h : kHolders) {
    for (const Finalizer& f : kFinalizers) {
      SCOPED_TRACE(std::string(h.what) + ", " + f.what);
      for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "at deletion" : "in an ordinary collection");
        universe.reset(new jx::Universe(folder.path() + "/"));
        lua_register(L(), "note", noteFn);
        module("fz", moduleText(h, f));
        universe->loadScript("fz");
        gNotes.clear();
        if (!closing) {
          universe->runScript("package.loaded.fz.keep = nil collectgarbage()");
          EXPECT_EQ(gNotes, f.collected);
          gNotes.clear();
        }
        universe.reset();
        if (closing) {
          EXPECT_EQ(gNotes, f.closing);
        }
      }
    }
  }
}

/* Lua's own file handles are older than the script interface: lua_close
   finalizes them after luabind's records. */
TEST_F(HostTest, AFileHandlesFinalizerMakesAVectorWhileTheUniverseIsDeleted) {
  lua_register(L(), "note", noteFn);
  universe->runScript("local note, vec3 = note, vec3\n"
                      "getmetatable(io.stdout).__gc = function(f) local v = vec3(1, 2, 3) note(tostring(v.z)) end");
  gNotes.clear();
  universe.reset();
  EXPECT_EQ(gNotes, Notes({"3", "3", "3"}));  // stdin, stdout, stderr
}

/* Finalisers that make meshes while their universe is deleted, until the
   closing state refuses more memory: the first fills the heap to its bound,
   the others are refused at their first mesh. Each refusal comes before a
   mesh is half made, so none is left behind (the sanitizer build reports
   any leaked; here the heap after the universe is as before it), and the
   script sees Lua's words, as a native failure or as Lua's own. */
TEST_F(HostTest, FinalisersRefusedMemoryWhileClosingLeaveNoMeshBehind) {
  const int kFinalisers = 30;
  const std::string code =
      "local note, cube, pcall = note, cube, pcall\n"
      "keep = {}\n"
      "for i = 1, " + std::to_string(kFinalisers) + " do\n"
      "  local p = newproxy(true)\n"
      "  getmetatable(p).__gc = function()\n"
      "    for k = 1, 1e6 do\n"
      "      local ok, e = pcall(cube)\n"
      "      if not ok then note(e) return end\n"
      "    end\n"
      "    note('never refused')\n"
      "  end\n"
      "  keep[i] = p\n"
      "end\n";
  // Whatever the first universe of the process leaves for good is left.
  universe.reset();
  universe.reset(new jx::Universe(folder.path() + "/"));
  universe.reset();
  const size_t before = jxtest::heapInUse();
  universe.reset(new jx::Universe(folder.path() + "/"));
  lua_register(L(), "note", noteFn);
  universe->runScript(code);
  gNotes.clear();
  universe.reset();
  const size_t after = jxtest::heapInUse();
  ASSERT_EQ(gNotes.size(), size_t(kFinalisers));
  for (const std::string& note : gNotes) EXPECT_NE(note.find("not enough memory"), std::string::npos) << note;
  // A cube's native part is some 4 kB: thirty left behind would show.
  EXPECT_LT(after, before + 40 * 1024) << after - before << " bytes more";
}

/* A universe closed with its heap full, at levels near its budget: each
   kind of small object fills the heap inside pcall until Lua refuses
   more, some are let go and collected again, and setup returns. What runs
   then (an update, a command, the command list) is refused memory or
   runs, never Lua's panic; the close runs a finaliser and a script
   class's __finalize, and frees every native object the scripts held;
   and a new universe runs. */
TEST_F(HostTest, AUniverseClosedWithItsHeapFullFreesItsObjects) {
  struct Kind {
    const char* what;
    const char* make;
  };
  const Kind kinds[] = {
      {"small tables", "{i}"},
      {"strings", "'s' .. i"},
      {"userdata", "newproxy(false)"},
      {"script objects", "vec3(i, 0, 0)"},
  };
  const int kLetGo[] = {0, 1, 2, 5, 40, 400};
  for (const Kind& k : kinds) {
    for (int letGo : kLetGo) {
      SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(letGo) + " let go");
      universe.reset(new jx::Universe(folder.path() + "/"));
      lua_register(L(), "note", noteFn);
      module("full", std::string("local M = {}\n"
                                 "class 'Keeper'\n"
                                 "function Keeper:__init() end\n"
                                 "function Keeper:__finalize() note('finalized') end\n"
                                 "function M.setup()\n"
                                 "  MESH, KEEPER, FILLED, HELD = cube(), Keeper(), false, false\n"
                                 "  PROXY = newproxy(true)\n"
                                 "  getmetatable(PROXY).__gc = function() local t = {} for i = 1, 100 do t[i] = {} end end\n"
                                 "  local t = {}\n"
                                 "  local ok, e = pcall(function() for i = 1, 1e9 do t[i] = ") +
                         k.make +
                         " end end)\n"
                         "  FILLED = e\n"
                         "  for i = #t, #t - " + std::to_string(letGo - 1) + ", -1 do t[i] = nil end\n"
                         "  collectgarbage()\n"
                         "  HELD = t\n"
                         "end\n"
                         "function M.update(dt) local t = {} for i = 1, 100 do t[i] = {} end end\n"
                         "return M\n");
      giveRoom(L(), 4 << 20);
      const std::shared_ptr<jx::HeldCount> count = jx::bindings::memoryBudget(L())->count();
      universe->loadScript("full");
      EXPECT_NE(eval("FILLED").find("not enough memory"), std::string::npos) << eval("FILLED");
      EXPECT_GT(count->bytes, 0u);
      {
        Capture err(std::cerr);
        for (int step = 0; step < 3; ++step) {
          const std::string e = thrown([&] { universe->update(0.01); });
          EXPECT_TRUE(e == "no throw" || e == "Lua error: not enough memory") << e;
        }
        universe->runScript("Y = {} for i = 1, 100 do Y[i] = {} end");
        universe->commandListByCategory();
      }
      universe.reset();
      EXPECT_EQ(count->bytes, 0u);
      universe.reset(new jx::Universe(folder.path() + "/"));
      EXPECT_EQ(jxtest::runLua(L(), "local n = 0 for v in cube():select_all_vertices().all do n = n + 1 end return n"),
                "8");
    }
  }
}

/* Refusals while the universe closes, where luabind turns a native's
   exception into a script error: one finaliser fills the closing heap
   with small tables (its error caught), a later one calls cube(); or a
   finaliser only makes tables until it is refused. No exception is left
   current on the thread and nothing is left allocated, on the test's
   thread or on one that ends (the sanitizer build reports any leak). */
TEST_F(HostTest, RefusalsAtTheCloseLeaveNoExceptionNorMemory) {
  struct Row {
    const char* what;
    const char* code;
    Notes notes;
  };
  // lua_close finalizes the newest first: the filling proxy is made last.
  const Row rows[] = {
      {"a fill caught, then cube()",
       "local note, cube, pcall = note, cube, pcall\n"
       "local late = newproxy(true)\n"
       "getmetatable(late).__gc = function() local ok, e = pcall(cube) if ok then note('made') else note(e) end end\n"
       "local fill = newproxy(true)\n"
       "getmetatable(fill).__gc = function()\n"
       "  local t = {}\n"
       "  local ok, e = pcall(function() for i = 1, 1e8 do t[i] = {} end end)\n"
       "  note(e)\n"
       "end\n"
       "keep = {late, fill}\n",
       {"not enough memory", "std::runtime_error: 'cube: not enough memory'"}},
      {"tables until refused",
       "local fill = newproxy(true)\n"
       "getmetatable(fill).__gc = function() local t = {} for i = 1, 1e8 do t[i] = {} end end\n"
       "keep = fill\n",
       {}},
  };
  const int kUniverses = 30;
  // Runs each row's universes; false when an exception was left current.
  auto run = [&](const Row& r, Notes* notes) {
    bool clean = true;
    for (int i = 0; i < kUniverses; ++i) {
      std::unique_ptr<jx::Universe> u(new jx::Universe(folder.path() + "/"));
      lua_register(u->luaState(), "note", noteFn);
      u->runScript(r.code);
      gNotes.clear();
      u.reset();
      if (i == 0) *notes = gNotes;
      clean = clean && !std::current_exception();
    }
    return clean;
  };
  universe.reset();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Notes notes;
    // Whatever the first universes of the process leave for good is left.
    run(r, &notes);
    // luabind's record of a universe alone is 48 bytes, which the
    // sanitizer's count shows; the C library's count moves by some
    // kilobytes with what its caches keep (its threads' caches count as
    // taken), now and then past the bound: the runs are tried again then,
    // and what a universe leaves grows with each try.
    const size_t bound = JXTEST_ASAN ? kUniverses * 48 : 16 * 1024;
    size_t before = 0, after = 0;
    for (int attempt = 0; attempt < 3 && (attempt == 0 || after >= before + bound); ++attempt) {
      before = jxtest::heapInUse();
      EXPECT_TRUE(run(r, &notes));
      EXPECT_EQ(notes, r.notes);
      bool clean = false;
      std::thread worker([&] { clean = run(r, &notes); });
      worker.join();
      EXPECT_TRUE(clean);
      EXPECT_EQ(notes, r.notes);
      after = jxtest::heapInUse();
    }
    EXPECT_LT(after, before + bound) << after - before << " bytes more";
  }
}

/* Outside closing, collectgarbage answers as Lua's own: the same calls in a
   state with Lua's and in one with the guarded one give the same results,
   and the same errors. */
TEST(CollectGarbage, AnswersAsLuasOwnWhenNotClosing) {
  const char* const calls[] = {
      "collectgarbage('setpause', 150)",     "collectgarbage('setpause', 200)",
      "collectgarbage('setstepmul', 300)",   "collectgarbage('setstepmul', 200)",
      "collectgarbage('stop')",              "collectgarbage('restart')",
      "collectgarbage()",                    "collectgarbage(nil)",
      "collectgarbage('collect')",           "collectgarbage('collect', 5)",
      "collectgarbage('step', 1000000)",     "select('#', collectgarbage('count'))",
      "type(collectgarbage('count'))",       "collectgarbage('bogus')",
      "collectgarbage('step', 'x')",         "collectgarbage(1)",
      "collectgarbage({})",                  "pcall(collectgarbage, 'bogus')",
  };
  lua_State* lua = luaL_newstate();
  lua_State* guarded = luaL_newstate();
  for (lua_State* s : {lua, guarded}) {
    luaL_openlibs(s);
    jx::loadLuaBindings(s);
    lua_getglobal(s, "collectgarbage");
    lua_setglobal(s, "luas");
  }
  jx::replaceLuasFunctions(guarded);
  jx::closing::guard(guarded);
  EXPECT_EQ(jxtest::runLua(guarded, "return luas ~= collectgarbage"), "true");
  for (const char* call : calls)
    EXPECT_EQ(jxtest::runLua(guarded, std::string("return ") + call), jxtest::runLua(lua, std::string("return ") + call))
        << call;
  // The count, asked of both without an allocation in between.
  EXPECT_EQ(jxtest::runLua(guarded, "return luas('count') == collectgarbage('count')"), "true");
  lua_close(lua);
  lua_close(guarded);
}

}  // namespace
