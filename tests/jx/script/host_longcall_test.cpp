// Calls into the scripts that run long: the handler is asked from inside
// the call, and a stop ends the call however the script tries to go on.
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bindings_lua.h"
#include "host_support.h"
#include "support/heap.h"

namespace {

using hosttest::Capture;
using hosttest::HostTest;

// Loops of these run long enough to be asked about, and still end should
// nothing stop them, so a fault fails the test in place of hanging it.
const char* const kLongLoop = "local t0 = os.clock() while os.clock() - t0 < 20 do end";

struct Asked {
  std::string function;
  double seconds;
};

class LongCallTest : public HostTest {
 protected:
  // Answers each question with the next answer (otherwise when none is
  // left: stop by default).
  void answer(std::vector<bool> answers, double patience, bool otherwise = true) {
    mAnswers = answers;
    universe->setLongCallHandler(
        [this, otherwise](const std::string& function, double seconds) {
          asked.push_back({function, seconds});
          if (mAnswers.empty()) return otherwise;
          const bool stop = mAnswers.front();
          mAnswers.erase(mAnswers.begin());
          return stop;
        },
        patience);
  }
  // A module whose update runs body; setup runs setupBody.
  void loadWithUpdate(const std::string& body, const std::string& setupBody = "") {
    module("lc", "local M = {}\nfunction M.setup()\n" + setupBody + "\nend\nfunction M.update(dt)\n" + body +
                     "\nend\nreturn M\n");
    universe->loadScript("lc");
  }

  std::vector<Asked> asked;

 private:
  std::vector<bool> mAnswers;
};

/* Each way into the scripts is asked about under its own name, and a stop
   ends it as a script error of that way: loading and update throw, a
   command and the command list say so on std::cerr. The position is the
   loop's. */
TEST_F(LongCallTest, EveryEntryIsAskedAboutByNameAndStopsAsItsOwnError) {
  struct Case {
    const char* name;
    const char* function;
    const char* expected;  // in the thrown text or on std::cerr
    int line;              // of the loop in lc.lua; 0: in a command
  } cases[] = {
      {"chunk", "its main chunk", "its main chunk was stopped after running for", 1},
      {"module's metamethod", "its main chunk", "its main chunk was stopped after running for", 1},
      {"setup", "setup()", "Lua error in lc.setup()\n!", 3},
      {"update", "update()", "Lua error: ", 6},
      {"command", "a command", "a command was stopped after running for", 0},
      {"list", "command_list_by_category()", "command_list_by_category() was stopped", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    asked.clear();
    answer({true}, 0.05);
    const std::string name = c.name;
    std::string text;
    {
      Capture err(std::cerr);
      if (name == "chunk" || name == "module's metamethod") {
        if (name == "chunk")
          module("lc", std::string(kLongLoop) + "\nreturn {}\n");
        else  // the loader's look at the module's fields runs it
          module("lc", "return setmetatable({}, {__index = function() " + std::string(kLongLoop) + " end})\n");
        text = thrown([&] { universe->loadScript("lc"); });
      } else if (name == "setup") {
        module("lc", "local M = {}\nfunction M.setup()\n" + std::string(kLongLoop) + "\nend\nreturn M\n");
        text = thrown([&] { universe->loadScript("lc"); });
      } else if (name == "update") {
        loadWithUpdate(kLongLoop);
        text = thrown([&] { universe->update(0.01); });
      } else if (name == "command") {
        universe->runScript(kLongLoop);
        text = err.text();
      } else {
        universe->runScript(std::string("function command_list_by_category() ") + kLongLoop + " end");
        EXPECT_TRUE(universe->commandListByCategory().empty());
        text = err.text();
      }
    }
    ASSERT_EQ(asked.size(), 1u) << text;
    EXPECT_EQ(asked[0].function, c.function);
    EXPECT_GE(asked[0].seconds, 0.05);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.function) + " was stopped after running for"), std::string::npos) << text;
    const std::string where = c.line ? at("lc", c.line) : "[string \"line\"]:1:";
    EXPECT_NE(text.find(where + " " + c.function + " was stopped"), std::string::npos) << text;
  }
}

/* A script that catches the stop, or runs its loop where the hook of the
   call's own thread does not reach, still ends at the first stop: the
   handler is asked once, and the call fails. */
TEST_F(LongCallTest, NoScriptOutrunsAStop) {
  const std::string loop = kLongLoop;
  const struct {
    const char* name;
    std::string setup;
    std::string update;
  } cases[] = {
      {"pcall in a loop", "", "local t0 = os.clock()\nwhile os.clock() - t0 < 20 do pcall(function() " + loop +
                                  " end) end"},
      {"xpcall", "", "local t0 = os.clock()\nwhile os.clock() - t0 < 20 do xpcall(function() " + loop +
                         " end, debug.traceback) end"},
      {"coroutine made in update", "", "coroutine.wrap(function() " + loop + " end)()"},
      {"coroutine made in setup", "M.co = coroutine.create(function() " + loop + " end)",
       "local t0 = os.clock()\nwhile os.clock() - t0 < 20 do coroutine.resume(M.co) end"},
      {"coroutine under pcall", "",
       "local t0 = os.clock()\nwhile os.clock() - t0 < 20 do pcall(coroutine.wrap(function() " + loop +
           " end)) end"},
      {"hooks taken off first", "", "debug.sethook() " + loop},
      {"a hook of its own first", "", "debug.sethook(function() end, '', 1e9) " + loop},
      {"hooks taken off in a coroutine", "", "coroutine.wrap(function() debug.sethook() " + loop + " end)()"},
      {"a coroutine's hook taken off before", "M.co = coroutine.create(function() " + loop + " end)",
       "debug.sethook(M.co) coroutine.resume(M.co)"},
      {"message handler takes the hook off", "",
       "local t0 = os.clock()\nwhile os.clock() - t0 < 20 do xpcall(function() " + loop +
           " end, debug.sethook) end"},
      {"message handler loops", "", "xpcall(error, function() " + loop + " end)"},
      {"message handler is the loop", "",
       "local function spin() " + loop + " end\nlocal t0 = os.clock()\nwhile os.clock() - t0 < 20 do "
                                          "xpcall(spin, spin) end"},
      {"metamethod", "", "local t = setmetatable({}, {__add = function() " + loop + " end}) t = t + 1"},
      {"gsub callback", "", "string.gsub('a', 'a', function() " + loop + " end)"},
      {"sort comparator", "", "table.sort({3, 2, 1}, function(a, b) " + loop + " return a < b end)"},
      // Lua calls a finaliser with hooks off.
      {"finaliser", "",
       "local p = newproxy(true) getmetatable(p).__gc = function() " + loop + " end p = nil collectgarbage()"},
      {"finaliser of a proxy sharing a metatable", "M.p = newproxy(true)",
       "local q = newproxy(M.p) getmetatable(q).__gc = function() " + loop +
           " end q = nil M.p = nil collectgarbage()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    asked.clear();
    answer({true}, 0.05);
    module("lc", "local M = {}\nfunction M.setup()\n" + c.setup + "\nend\nfunction M.update(dt)\n" + c.update +
                     "\nend\nreturn M\n");
    universe->loadScript("lc");
    const auto start = std::chrono::steady_clock::now();
    const std::string text = thrown([&] { universe->update(0.01); });
    EXPECT_NE(text.find("update() was stopped"), std::string::npos) << text;
    EXPECT_EQ(asked.size(), 1u);
    // Stopped, not ended by the loop's own time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The next call runs at the usual pace and to its end.
    universe->runScript("done = 0 for i = 1, 100000 do done = done + 1 end");
    EXPECT_EQ(eval("done"), "100000");
  }
}

/* A finaliser run by the collector step that pays for native memory when
   a call has returned is still inside the call: a loop in it is asked
   about and stopped like one collected inside it. The first proxy's
   finaliser makes a large cone inside a finaliser, where no step may be
   taken, so the steps are still due when update returns. */
TEST_F(LongCallTest, AFinaliserRunByTheStepAtTheEndOfACallIsAskedAboutAndStopped) {
  const std::string body =
      "local p = newproxy(true)\n"
      "getmetatable(p).__gc = function() local c = cone(1, 1, 5000) end\n"
      "p = nil\n"
      "collectgarbage()\n"
      "local q = newproxy(true)\n"
      "getmetatable(q).__gc = function() if M.armed then " + std::string(kLongLoop) + " end end\n"
      "q = nil\n"
      "M.armed = true\n";
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {{"update", "Lua error: "}, {"command", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    asked.clear();
    // Longer than the cone takes to make.
    answer({true}, 1.0);
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    if (std::string(c.name) == "update") {
      loadWithUpdate(body);
      text = thrown([&] { universe->update(0.01); });
    } else {
      Capture err(std::cerr);
      universe->runScript("M = {}\n" + body);
      text = err.text();
    }
    ASSERT_EQ(asked.size(), 1u) << text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::string stopped = std::string(c.name) == "update" ? "update() was stopped" : "a command was stopped";
    EXPECT_EQ(text.find(c.expected), 0u) << text;
    EXPECT_NE(text.find(stopped), std::string::npos) << text;
    // The universe goes on.
    universe->runScript("done = 0 for i = 1, 100000 do done = done + 1 end");
    EXPECT_EQ(eval("done"), "100000");
  }
}

// note(text): what the finalisers did, in turn.
std::vector<std::string> gNotes;

int noteFn(lua_State* L) {
  gNotes.push_back(luaL_checkstring(L, 1));
  return 0;
}

/* Finalisers that loop as their universe is deleted are asked about from
   the close, under its own name, and each Stop ends the one it came in:
   the close goes on to its end, the finalisers made before and after them
   run (lua_close takes the newest first), the one that makes a mesh as it
   would, and nothing the universe held is left (the sanitizer build
   reports any leak; here the heap after the universe is as before it). */
TEST_F(LongCallTest, FinalisersThatLoopAsTheUniverseClosesAreAskedAboutAndStopped) {
  const struct {
    const char* name;
    int loops;
    std::vector<bool> answers;
  } cases[] = {
      {"one loop, stopped", 1, {true}},
      {"two loops, a Wait first", 2, {false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the first universe of the process leaves for good is left.
    universe.reset();
    universe.reset(new jx::Universe(folder.path() + "/"));
    universe.reset();
    const size_t before = jxtest::heapInUse();
    universe.reset(new jx::Universe(folder.path() + "/"));
    asked.clear();
    answer(c.answers, 0.1);
    lua_register(L(), "note", noteFn);
    universe->runScript(
        "local note, cube = note, cube\n"
        "local function finalised(f) local p = newproxy(true) getmetatable(p).__gc = f return p end\n"
        "keep = {finalised(function() note('older') end)}\n"
        "for i = 1, " + std::to_string(c.loops) + " do\n"
        "  keep[#keep + 1] = finalised(function() note('loops') " + std::string(kLongLoop) +
        " note('loop ended') end)\n"
        "end\n"
        "keep[#keep + 1] = finalised(function()\n"
        "  local n = 0 for v in cube():select_all_vertices().all do n = n + 1 end note('newer ' .. n)\n"
        "end)\n");
    gNotes.clear();
    const auto start = std::chrono::steady_clock::now();
    universe.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const size_t after = jxtest::heapInUse();
    ASSERT_EQ(asked.size(), c.answers.size());
    for (const Asked& a : asked) {
      EXPECT_EQ(a.function, "its finalisers as the universe closes");
      EXPECT_GE(a.seconds, 0.1);
    }
    std::vector<std::string> expected = {"newer 8"};
    expected.insert(expected.end(), c.loops, "loops");
    expected.push_back("older");
    EXPECT_EQ(gNotes, expected);
    EXPECT_LT(after, before + 40 * 1024) << after - before << " bytes more";
  }
}

/* Every way Lua offers a script to give a proxy a finaliser, each with a
   finaliser that loops (f), collected in a call, by the step at the end of
   one, and as the universe closes: asked about once, under the call's
   name, and stopped; the universe goes on, or closes. The code of a route
   leaves the proxy in p. So too every file the io library hands out, with
   a finaliser in the files' metatable or a close function in a file's
   environment that calls back into the script, and the __finalize of
   luabind's objects, on the object, in its environment, in its class, in
   a class written in Lua. A file's finaliser here loops for the files not
   in STD (weak keys), the standard ones, and closes it as Lua's would;
   each file is closed first, so that none is left open by a stop. */
TEST_F(LongCallTest, AFinaliserSetByAnyRouteIsAskedAboutAndStopped) {
  const struct {
    const char* name;
    const char* make;
  } routes[] = {
      {"an assignment", "local p = newproxy(true) getmetatable(p).__gc = f"},
      {"a second assignment",
       "local p = newproxy(true) local mt = getmetatable(p) mt.__gc = function() end mt.__gc = f"},
      {"rawset", "local p = newproxy(true) rawset(getmetatable(p), '__gc', f)"},
      {"debug.setmetatable with a table that holds it",
       "local p = newproxy(false) debug.setmetatable(p, {__gc = f})"},
      {"debug.setmetatable, then an assignment",
       "local p, t = newproxy(true), {} debug.setmetatable(p, t) t.__gc = f"},
      // The finaliser is on the metatable before the proxy shares it; the
      // proxy shared is kept.
      {"newproxy sharing a metatable",
       "local q = newproxy(true) getmetatable(q).__gc = function(self) if self ~= SPARED then f() end end\n"
       "SPARED = q local p = newproxy(q)"},
      {"a callable table",
       "local p = newproxy(true) getmetatable(p).__gc = setmetatable({}, {__call = function() f() end})"},
      {"a userdata with __call",
       "local c = newproxy(true) getmetatable(c).__call = function() f() end\n"
       "local p = newproxy(true) getmetatable(p).__gc = c"},
      {"the files' metatable, a file of io.open",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "local p = io.open(READABLE) p:close()"},
      {"rawset in the files' metatable, a file of io.lines",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "rawset(mt, '__gc', function(self) if not STD[self] then f() end return gc(self) end)\n"
       "local p = io.lines(READABLE) for line in p do end"},
      {"the files' metatable from debug.getmetatable, a file of io.popen",
       "local mt = debug.getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "local p = io.popen('true') p:close()"},
      {"a file of io.tmpfile",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "local p = io.tmpfile() p:close()"},
      {"a file of io.input",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "io.input(READABLE) local p = io.input() io.input(io.stdin) p:close()"},
      {"a file of io.output",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "io.output(WRITABLE) local p = io.output() io.output(io.stdout) p:close()"},
      {"a standard file",
       "local mt = getmetatable(io.stdout) local gc = mt.__gc\n"
       "mt.__gc = function(self) if not STD[self] then f() end return gc(self) end\n"
       "local p = io.stderr io.stderr = nil STD[p] = nil"},
      {"the close function in a file's environment",
       "getmetatable(io.stdout).__call = function(self) if not STD[self] then f() end end\n"
       "local p = io.stderr io.stderr = nil STD[p] = nil debug.getfenv(p).__close = pcall"},
      {"debug.setfenv of a file",
       "getmetatable(io.stdout).__call = function(self) if not STD[self] then f() end end\n"
       "local p = io.stderr io.stderr = nil STD[p] = nil debug.setfenv(p, {__close = pcall})"},
      {"a script object's __finalize", "local p = vec3(1, 2, 3) p.__finalize = f"},
      {"a script object's environment", "local p = vec3(1, 2, 3) debug.setfenv(p, {__finalize = f})"},
      {"a class's __finalize",
       "local mine = setmetatable({}, {__mode = 'k'}) vec3.__finalize = function(self) if mine[self] then f() end end\n"
       "local p = vec3(1, 2, 3) mine[p] = true"},
      {"a class written in Lua",
       "class 'Finalised' function Finalised:__init() end function Finalised:__finalize() f() end\n"
       "local p = Finalised()"},
  };
  enum Moment { IN_A_CALL, AFTER_IT, AT_CLOSE };
  const struct {
    const char* name;
    Moment moment;
    double patience;  // after it: longer than the cone takes to make
  } moments[] = {{"in a call", IN_A_CALL, 0.1}, {"after it", AFTER_IT, 1.0}, {"at close", AT_CLOSE, 0.1}};
  for (const auto& route : routes) {
    for (const auto& m : moments) {
      SCOPED_TRACE(std::string(route.name) + ", " + m.name);
      SetUp();
      asked.clear();
      answer({true}, m.patience);
      universe->runScript("READABLE, WRITABLE = '" + folder.path() + "/core/main.lua', '" + folder.path() +
                          "/written.txt'\n"
                          "STD = setmetatable({[io.stdin] = true, [io.stdout] = true, [io.stderr] = true},\n"
                          "  {__mode = 'k'})");
      const std::string made = "local f = function() " + std::string(kLongLoop) + " end\n" + route.make + "\n";
      const auto start = std::chrono::steady_clock::now();
      std::string text;
      if (m.moment == AT_CLOSE) {
        universe->runScript(made + "KEEP = p");
        universe.reset();
      } else {
        // After it: a first finaliser makes a cone where no collector step
        // may be taken, so the steps are still due when update returns.
        const std::string body =
            m.moment == IN_A_CALL
                ? made + "p = nil collectgarbage()"
                : "local c = newproxy(true) getmetatable(c).__gc = function() local m = cone(1, 1, 5000) end\n"
                  "c = nil collectgarbage()\n" + made + "p = nil";
        loadWithUpdate(body);
        text = thrown([&] { universe->update(0.01); });
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
      ASSERT_EQ(asked.size(), 1u) << text;
      if (m.moment == AT_CLOSE) {
        EXPECT_EQ(asked[0].function, "its finalisers as the universe closes");
        continue;
      }
      EXPECT_EQ(asked[0].function, "update()");
      EXPECT_NE(text.find("update() was stopped"), std::string::npos) << text;
      universe->runScript("done = 0 for i = 1, 100000 do done = done + 1 end");
      EXPECT_EQ(eval("done"), "100000");
    }
  }
}

/* luabind's objects run a __finalize once, with the object, wherever it
   was put, inside a call and outside one; whatever it does (returns,
   fails, keeps the object), the object is destroyed afterwards: it has no
   metatable left, and what it held is freed (here the heap after a
   hundred cubes is as before them). Its error reaches the collector's
   caller. */
TEST_F(LongCallTest, AScriptObjectsFinalizeRunsOnceAndTheObjectIsDestroyedWhateverItDoes) {
  const struct {
    const char* name;
    const char* make;  // a function of no arguments that makes the object
  } objects[] = {
      {"on the object", "function() local v = cube() v.__finalize = FIN return v end"},
      {"in its environment", "function() local v = cube() debug.setfenv(v, {__finalize = FIN}) return v end"},
      {"in a class written in Lua",
       "function() if not Held then class 'Held' function Held:__init() self.m = cube() end\n"
       "  function Held:__finalize() return FIN(self) end end return Held() end"},
  };
  const struct {
    const char* name;
    const char* finalize;
    const char* collected;  // what pcall(collectgarbage) gives
  } finalizers[] = {
      {"returns", "function(self) N = N + 1 KEPT = self end", "true 0"},
      {"fails", "function(self) N = N + 1 KEPT = self error('finalize fails', 0) end", "false finalize fails"},
  };
  for (const auto& o : objects) {
    for (const auto& f : finalizers) {
      for (const bool inCall : {true, false}) {
        SCOPED_TRACE(std::string(o.name) + ", " + f.name + (inCall ? ", in a call" : ", outside calls"));
        SetUp();
        const std::string setup = std::string("N = 0 FIN = ") + f.finalize + " MAKE = " + o.make + "\n";
        const std::string once = "local v = MAKE() v = nil return show(pcall(collectgarbage))";
        universe->runScript(setup +
                            "function show(ok, e) return tostring(ok) .. (e and ' ' .. tostring(e) or '') end");
        auto run = [&](const std::string& code) {
          if (!inCall) return jxtest::runLua(L(), code);
          lua_pushstring(L(), code.c_str());
          lua_setglobal(L(), "CODE");
          universe->runScript("SHOWN = assert(loadstring(CODE))()");
          return eval("SHOWN");
        };
        EXPECT_EQ(run(once), f.collected);
        EXPECT_EQ(eval("N"), "1");
        EXPECT_EQ(eval("type(KEPT)"), "userdata");
        EXPECT_EQ(eval("getmetatable(KEPT)"), "nil");
        EXPECT_EQ(run("collectgarbage() collectgarbage() return N"), "1");
        // A failing one ends the collection it runs in: the next goes on.
        const std::string collect = " KEPT = nil for i = 1, 4 do pcall(collectgarbage) end";
        run("for i = 1, 5 do local v = MAKE() end" + collect);
        const size_t before = jxtest::heapInUse();
        run("for i = 1, 100 do local v = MAKE() v = nil pcall(collectgarbage) end" + collect);
        EXPECT_LT(jxtest::heapInUse(), before + 64 * 1024) << jxtest::heapInUse() - before << " bytes more";
        EXPECT_EQ(eval("N"), "106");
      }
    }
  }
}

/* A script's own debug hook stays the script's whatever the watch does in
   between: it traces on after native charges (whose collector steps are
   paid at the script's next instruction) and after a Wait, and
   debug.gethook answers for it every time it runs. The lines it counts of
   a few plain lines afterwards are those it counts with nothing before. */
TEST_F(LongCallTest, AScriptsOwnHookStaysItsOwn) {
  answer({false}, 0.1, false);
  const std::string hook =
      "lines, untrue = 0, 0\n"
      "local function h(event)\n"
      "  lines = lines + 1\n"
      "  local f, mask, count = debug.gethook()\n"
      "  if f ~= h or mask ~= HOOK_MASK or count ~= HOOK_COUNT then untrue = untrue + 1 end\n"
      "end\n"
      "debug.sethook(h, HOOK_MASK, HOOK_COUNT)\n";
  const std::string after =
      "\nbefore = lines\n"
      "local function f(i) return i end\n"
      "local s = 0\n"
      "for i = 1, 10 do\n"
      "  s = s + f(i)\n"
      "end\n"
      "traced = lines - before\n"
      "debug.sethook()\n";
  const struct {
    const char* name;
    const char* between;
  } cases[] = {
      {"nothing", ""},
      {"native charges", "for i = 1, 400 do local c = cone(1, 1, 200) end"},
      {"a Wait", "local t0 = os.clock() while os.clock() - t0 < 0.3 do end"},
  };
  const struct {
    const char* mask;
    int count;
  } hooks[] = {{"l", 0}, {"cr", 0}, {"", 7}};
  for (const auto& k : hooks) {
    std::string expected;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mask '" + k.mask + "', count " + std::to_string(k.count));
      asked.clear();
      answer({false}, 0.1, false);
      universe->runScript(std::string("HOOK_MASK, HOOK_COUNT = '") + k.mask + "', " + std::to_string(k.count));
      universe->runScript(hook + c.between + after);
      EXPECT_EQ(eval("untrue"), "0");
      if (expected.empty()) {
        expected = eval("traced");
        EXPECT_NE(expected, "0");
      } else if (k.count == 0) {
        EXPECT_EQ(eval("traced"), expected);
      } else {
        // A count hook counts on from where the watch gave it back.
        EXPECT_NE(eval("traced"), "0");
      }
      if (std::string(c.name) == "a Wait") {
        EXPECT_GE(asked.size(), 1u);
      }
      EXPECT_EQ(eval("debug.gethook()"), "nil");
    }
  }
}

/* The question comes whichever thread makes the call: the timer follows
   the thread, also when the first call was made on a thread that has
   ended since, or that takes no signals now. The handler is asked on the
   thread that runs the call. */
TEST_F(LongCallTest, TheQuestionComesOnTheThreadThatRunsTheCall) {
  enum First { MAIN, ENDED, DEAF };  // where the first call runs
  const struct {
    const char* name;
    First first;
    bool longOnWorker;
    bool mainDeaf;  // while the other thread runs the long call
  } cases[] = {
      {"first call on a thread that ended, then the main thread", ENDED, false, false},
      {"first call on a thread that now blocks every signal, then the main thread", DEAF, false, false},
      {"first call on the main thread, then another thread", MAIN, true, false},
      {"each on a thread of its own", ENDED, true, false},
      {"first call on the main thread, then another while the main thread blocks every signal", MAIN, true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<std::thread::id> askedOn;
    universe->setLongCallHandler(
        [&](const std::string&, double) {
          askedOn.push_back(std::this_thread::get_id());
          return true;
        },
        0.1);
    std::promise<void> firstDone, longDone;
    std::thread worker;
    if (c.first == MAIN) {
      universe->runScript("x = 1");
    } else {
      worker = std::thread([&, first = c.first] {
        universe->runScript("x = 1");
        if (first == DEAF) {
          sigset_t all;
          sigfillset(&all);
          pthread_sigmask(SIG_BLOCK, &all, nullptr);
        }
        firstDone.set_value();
        if (first == DEAF) longDone.get_future().wait();
      });
      firstDone.get_future().wait();
      if (c.first == ENDED) worker.join();
    }
    std::thread::id ranOn;
    std::string text;
    auto longCall = [&] {
      ranOn = std::this_thread::get_id();
      Capture err(std::cerr);
      universe->runScript(kLongLoop);
      text = err.text();
    };
    const auto start = std::chrono::steady_clock::now();
    if (c.longOnWorker) {
      // Made before the main thread blocks signals: a new thread takes on
      // its maker's.
      std::promise<void> go;
      std::thread other([&] {
        go.get_future().wait();
        longCall();
      });
      sigset_t all, before;
      sigfillset(&all);
      if (c.mainDeaf) pthread_sigmask(SIG_BLOCK, &all, &before);
      go.set_value();
      other.join();
      if (c.mainDeaf) pthread_sigmask(SIG_SETMASK, &before, nullptr);
    } else {
      longCall();
    }
    longDone.set_value();
    if (worker.joinable()) worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(askedOn.size(), 1u);
    EXPECT_EQ(askedOn[0], ranOn);
    EXPECT_NE(text.find("a command was stopped"), std::string::npos) << text;
  }
}

/* The functions the watch replaces answer as Lua's own, inside a watched
   call and outside one: results, events and error messages of the same
   snippets in a state of Lua's own libraries and in a universe's. */
TEST_F(LongCallTest, TheReplacedFunctionsAnswerAsLuasOwn) {
  const char* const snippets[] = {
      // coroutine.resume and coroutine.wrap
      "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2, 'end' end)\n"
      "local r = {coroutine.resume(co, 1, 2)} local s = {coroutine.resume(co, 5)}\n"
      "return r[1], r[2], s[1], s[2], s[3], coroutine.resume(co)",
      "return pcall(coroutine.resume)",
      "return pcall(coroutine.resume, 1)",
      "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
      "local a, b a = coroutine.create(function() return coroutine.resume(b) end)\n"
      "b = coroutine.create(function() return coroutine.resume(a) end) return coroutine.resume(a)",
      "local co = coroutine.create(function() error('inside') end) return coroutine.resume(co)",
      "local co = coroutine.create(function() error({}) end) local ok, e = coroutine.resume(co) return ok, type(e)",
      "local f = coroutine.wrap(function(x) while true do x = coroutine.yield(x * 2) end end) return f(1), f(2), f(3)",
      "local f = coroutine.wrap(function() error('inside') end) return pcall(f)",
      "local f = coroutine.wrap(function() error({}) end) local ok, e = pcall(f) return ok, type(e)",
      "local f = coroutine.wrap(function() end) f() return pcall(f)",
      "return pcall(coroutine.wrap, print)",
      "return pcall(coroutine.wrap)",
      "local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co)\n"
      "return coroutine.status(co), coroutine.resume(co), coroutine.status(co)",
      // xpcall
      "return xpcall(function() error('e') end, function(m) return 'handled ' .. m end)",
      "return xpcall(function() return 1, 2 end, print)",
      "return xpcall(function() error('e') end, 42)",
      "return pcall(xpcall, print)",
      "return xpcall(function() error('e') end, function(m) error('again') end)",
      // debug.sethook and debug.gethook
      "return debug.gethook()",
      "local function h() end debug.sethook(h, 'crl', 5) local f, m, c = debug.gethook() debug.sethook()\n"
      "return f == h, m, c, debug.gethook()",
      "local function h() end debug.sethook(h, '') local f, m, c = debug.gethook() debug.sethook()\n"
      "return f == h, m, c",
      "local function h() end debug.sethook(h, 'l', -3) local f, m, c = debug.gethook() debug.sethook()\n"
      "return f == h, m, c",
      "local co = coroutine.create(function() end) debug.sethook(co, print, 'r', 2)\n"
      "local f, m, c = debug.gethook(co) return f == print, m, c, debug.gethook()",
      "return pcall(debug.sethook, print)",
      "return pcall(debug.sethook, 1, 'l')",
      "return pcall(debug.sethook, print, {})",
      "local n = 0 debug.sethook(function(e, line) n = n + line end, 'l')\nlocal x = 1\nx = 2\n\nx = 3\n"
      "debug.sethook() return n",
      "local n = 0 debug.sethook(function(e, line) n = n + 1 end, '', 10) for i = 1, 1000 do end\n"
      "debug.sethook() return n",
      "local ev = {} local function g() return 1 end local function f() return g() end\n"
      "debug.sethook(function(e, line) ev[#ev + 1] = e .. tostring(line) end, 'cr') f() debug.sethook()\n"
      "return table.concat(ev, ',')",
      "local co = coroutine.create(function() local x = 1 x = 2 end) local n = 0\n"
      "debug.sethook(co, function() n = n + 1 end, 'l') coroutine.resume(co) return n, select(2, debug.gethook(co))",
      // newproxy
      "local p = newproxy(true) return type(p), type(getmetatable(p))",
      "local p = newproxy(true) local q = newproxy(p) return getmetatable(p) == getmetatable(q), getmetatable(newproxy())",
      "return pcall(newproxy, 1)",
      "local n = 0 local p = newproxy(true) getmetatable(p).__gc = function(self) n = n + 1 end p = nil\n"
      "collectgarbage() collectgarbage() return n",
      "return pcall(newproxy, {})",
      "return pcall(function() return newproxy(1) end)",
      "local p = newproxy(true) debug.getupvalue(newproxy, 1) return getmetatable(newproxy(p)) == getmetatable(p)",
      // What a metatable stores and reads back, by every route
      "local p = newproxy(true) local f = function() end getmetatable(p).__gc = f\n"
      "return getmetatable(p).__gc == f, rawget(getmetatable(p), '__gc') == f, getmetatable(getmetatable(p)),\n"
      "  debug.getmetatable(getmetatable(p))",
      "local mt = getmetatable(newproxy(true)) local f, g = function() end, function() end\n"
      "mt.__gc = f mt.__gc = g local second = mt.__gc == g rawset(mt, '__gc', f)\n"
      "return second, mt.__gc == f, next(mt), next(mt, '__gc')",
      "local p, t = newproxy(), {__gc = print} return debug.setmetatable(p, t), getmetatable(p) == t,\n"
      "  debug.getmetatable(p) == t, debug.setmetatable(p, nil), getmetatable(p)",
      "return pcall(debug.setmetatable, newproxy(), 1)",
      "return debug.setmetatable({}, {__gc = print}), debug.setmetatable(1, nil), debug.setmetatable(print, nil)",
      // A proxy's environment
      "local p, t = newproxy(true), {} return debug.getfenv(p) == _G, debug.setfenv(p, t) == p, debug.getfenv(p) == t",
      "return pcall(debug.setfenv, newproxy(), 1)",
      "return pcall(debug.setfenv, 1, {})",
      "return pcall(debug.getfenv)",
      // The finaliser's call: its argument, the metatable in place, its
      // level, its name, once, newest first
      "local mt, seen local p = newproxy(true) mt = getmetatable(p)\n"
      "mt.__gc = function(self) seen = type(self) .. ' ' .. tostring(getmetatable(self) == mt) .. ' ' ..\n"
      "  debug.getinfo(1, 'S').what .. ' ' .. tostring(debug.getinfo(1, 'n').name) end\n"
      "p = nil collectgarbage() return seen",
      "local got local p = newproxy(true)\n"
      "getmetatable(p).__gc = setmetatable({}, {__call = function(t, u) got = type(u) end}) p = nil\n"
      "collectgarbage() return got",
      "local order = {} local function make(name) local p = newproxy(true)\n"
      "  getmetatable(p).__gc = function() order[#order + 1] = name end return p end\n"
      "local a, b = make('a'), make('b') a, b = nil, nil collectgarbage() collectgarbage()\n"
      "return table.concat(order, ' ')",
      "local kept, n, mt = nil, 0 local p = newproxy(true) mt = getmetatable(p)\n"
      "mt.__gc = function(self) n = n + 1 kept = self end p = nil collectgarbage()\n"
      "local same = getmetatable(kept) == mt kept = nil collectgarbage() collectgarbage() return n, same",
      // Its errors and yields, and the finaliser after them
      "local p = newproxy(true) getmetatable(p).__gc = function() error('in gc') end p = nil\n"
      "return pcall(collectgarbage)",
      "local p = newproxy(true) getmetatable(p).__gc = function() error('up', 2) end p = nil\n"
      "return pcall(collectgarbage)",
      "local p = newproxy(true) getmetatable(p).__gc = function() error({}) end p = nil\n"
      "local ok, e = pcall(collectgarbage) return ok, type(e)",
      "local p = newproxy(true) getmetatable(p).__gc = function() coroutine.yield() end p = nil\n"
      "return pcall(collectgarbage)",
      "local r local p = newproxy(true) getmetatable(p).__gc = function() r = {pcall(coroutine.yield)} end\n"
      "p = nil collectgarbage() return r[1], r[2]",
      "local p = newproxy(true) getmetatable(p).__gc = 42 p = nil return pcall(collectgarbage)",
      "local n = 0 local function make(f) local p = newproxy(true) getmetatable(p).__gc = f return p end\n"
      "local a = make(function() n = n + 1 end) local b = make(function() error('x') end)\n"
      "local c = make(function() coroutine.yield() end) a, b, c = nil, nil, nil\n"
      "local first, second = pcall(collectgarbage), pcall(collectgarbage) collectgarbage() return first, second, n",
      // Levels: a message handler's, and in coroutines
      "return xpcall(function() error('e') end, function(m)\n"
      "  return tostring(debug.getinfo(2, 'n').name) .. ' ' .. debug.getinfo(3, 'S').what end)",
      "return coroutine.wrap(function() return xpcall(function() error('e') end,\n"
      "  function(m) return debug.getinfo(3, 'S').what end) end)()",
      "local co = coroutine.create(function() return debug.getinfo(2), debug.getinfo(1, 'S').what end)\n"
      "return coroutine.resume(co)",
      "return coroutine.wrap(function() return debug.getinfo(2) == nil, debug.getinfo(1, 'S').what end)()",
      // The io library's functions that make files: results, messages and
      // their levels, the files' environments and metatable
      "local name = os.tmpname() local w = io.open(name, 'w') local r = {w:write('a\\nb\\n') == w, w:close()}\n"
      "local t = {} for l in io.lines(name) do t[#t + 1] = l end os.remove(name)\n"
      "return r[1], r[2], table.concat(t, ','), io.type(w), tostring(w)",
      "return pcall(function() return io.open() end)",
      "return pcall(function() return io.open('/nonexistent/x', 'r', 'extra') end)",
      "return pcall(function() return io.open('x', {}) end)",
      "return pcall(function() return io.lines('/nonexistent/x') end)",
      "return pcall(function() return io.input('/nonexistent/x') end)",
      "return pcall(function() return io.output('/nonexistent/x') end)",
      "return pcall(function() return io.popen() end)",
      "return pcall(io.open)",
      "local f = io.popen('echo hi') local s = f:read('*a') return s, f:close(), io.type(f)",
      "local f = io.tmpfile() f:write('x') f:seek('set') return f:read('*a'), io.type(f), f:close(), io.type(f), tostring(f)",
      "local name = os.tmpname() io.output(name) io.write('y') local r = {io.close()} io.output(io.stdout)\n"
      "io.input(name) local s = io.read('*a') io.close() io.input(io.stdin) os.remove(name)\n"
      "return r[1], s, io.input() == io.stdin, io.output() == io.stdout",
      "return io.stdout:close()",
      "return io.close()",
      "return pcall(io.close, 1)",
      "local f = io.tmpfile() f:close() return pcall(f.close, f)",
      "local f = io.tmpfile() f:close() return pcall(io.lines, f)",
      "return debug.getfenv(io.stdout) == debug.getfenv(io.stderr), debug.getfenv(io.stdout) ~= debug.getfenv(io.open),\n"
      "  debug.getfenv(io.tmpfile()) == debug.getfenv(io.open), debug.getfenv(io.popen('true')) == debug.getfenv(io.popen),\n"
      "  debug.getfenv(io.lines) == debug.getfenv(io.write), type(debug.getfenv(io.stdout).__close)",
      "local f, t = io.tmpfile(), {__close = debug.getfenv(io.open).__close}\n"
      "return debug.setfenv(f, t) == f, debug.getfenv(f) == t, f:close(), io.type(f)",
      "local mt = getmetatable(io.stdout)\n"
      "return mt == debug.getmetatable(io.stdout), mt == getmetatable(io.tmpfile()), mt.__index == mt, type(mt.__gc),\n"
      "  getmetatable(mt), io.type(mt), io.type(newproxy())",
      // A file dropped is closed, and flushed, by its collection, also
      // through a __gc of the script's that calls Lua's; what the script
      // stores there it reads back; its error reaches the collector's caller
      "local name = os.tmpname() local f = io.open(name, 'w') f:write('abc') f = nil collectgarbage() collectgarbage()\n"
      "local r = io.open(name):read('*a') os.remove(name) return r",
      "local mt = getmetatable(io.stdout) local gc = mt.__gc local mine, n = setmetatable({}, {__mode = 'k'}), 0\n"
      "local mygc = function(self) if mine[self] then n = n + 1 end return gc(self) end mt.__gc = mygc\n"
      "local stored = mt.__gc == mygc and rawget(mt, '__gc') == mygc\n"
      "local name = os.tmpname() local f = io.open(name, 'w') mine[f] = true f:write('d') f = nil\n"
      "collectgarbage() collectgarbage() mt.__gc = gc local r = io.open(name):read('*a') os.remove(name)\n"
      "return stored, n, r",
      "local mt = getmetatable(io.stdout) local gc = mt.__gc local mine = setmetatable({}, {__mode = 'k'})\n"
      "mt.__gc = function(self) if mine[self] then error('in a file') end return gc(self) end\n"
      "local f = io.tmpfile() f:close() mine[f] = true f = nil local r = {pcall(collectgarbage)} mt.__gc = gc\n"
      "return r[1], r[2]",
      "local mt = getmetatable(io.stdout) local gc = mt.__gc local mine, seen = setmetatable({}, {__mode = 'k'})\n"
      "mt.__gc = function(self) if mine[self] then seen = io.type(self) .. ' ' .. tostring(getmetatable(self) == mt)\n"
      "  .. ' ' .. debug.getinfo(1, 'S').what end return gc(self) end\n"
      "local f = io.tmpfile() mine[f] = true f = nil collectgarbage() mt.__gc = gc return seen",
      // debug.getinfo, wherever the host's finalisers are not on the stack
      "return debug.getinfo(1, 'f').func ~= nil, debug.getinfo(0, 'f').func == debug.getinfo, debug.getinfo(print).what,\n"
      "  debug.getinfo(100), pcall(debug.getinfo), pcall(debug.getinfo, 1, '>'), debug.getinfo(1, 'l').currentline",
      "local seen local p = newproxy(true) getmetatable(p).__gc = function() seen = debug.getinfo(2, 'S').what end\n"
      "p = nil collectgarbage() return seen",
      // debug.getmetatable of what is no userdata
      "return debug.getmetatable('').__index == string, debug.getmetatable({}), debug.getmetatable(print),\n"
      "  debug.getmetatable(setmetatable({}, {__metatable = 1})).__metatable, pcall(debug.getmetatable)",
  };
  lua_State* luas = luaL_newstate();
  luaL_openlibs(luas);
  universe->runScript(
      "function show(ok, ...)\n"
      "  if not ok then return 'error: ' .. tostring((...)) end\n"
      "  local t = {}\n"
      "  for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end\n"
      "  return table.concat(t, ' ')\n"
      "end\n");
  for (const char* snippet : snippets) {
    SCOPED_TRACE(snippet);
    const std::string expected = jxtest::runLua(luas, snippet);
    EXPECT_EQ(jxtest::runLua(L(), snippet), expected) << "outside a call";
    lua_pushstring(L(), snippet);
    lua_setglobal(L(), "SNIPPET");
    universe->runScript("SHOWN = show(pcall(assert(loadstring(SNIPPET, 'snippet'))))");
    lua_getglobal(L(), "SHOWN");
    const char* shown = lua_tostring(L(), -1);
    EXPECT_EQ(std::string(shown ? shown : "(nothing)"), expected) << "inside a call";
    lua_pop(L(), 1);
  }
  lua_close(luas);
}

/* Wait lets the call go on, and the question comes again a patience after
   the answer; the call's time is counted from its start. */
TEST_F(LongCallTest, WaitAsksAgainLater) {
  answer({false, false, true}, 0.1);
  loadWithUpdate(kLongLoop);
  const std::string text = thrown([&] { universe->update(0.01); });
  EXPECT_NE(text.find("update() was stopped"), std::string::npos) << text;
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_GE(asked[0].seconds, 0.1);
  EXPECT_GE(asked[1].seconds, asked[0].seconds + 0.1);
  EXPECT_GE(asked[2].seconds, asked[1].seconds + 0.1);
}

/* The stop's message says how long the call ran in all, the time the
   answers took included; each question says how long it had run then. */
TEST_F(LongCallTest, TheStopSaysTheWholeTime) {
  int question = 0;
  universe->setLongCallHandler(
      [&](const std::string&, double seconds) {
        asked.push_back({"", seconds});
        // Wait after half a second, Stop after two.
        const double think = ++question == 1 ? 0.5 : 2.0;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < think) {
        }
        return question > 1;
      },
      0.1);
  loadWithUpdate(kLongLoop);
  const auto start = std::chrono::steady_clock::now();
  const std::string text = thrown([&] { universe->update(0.01); });
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_GE(asked[1].seconds, asked[0].seconds + 0.5 + 0.1);
  const std::string said = "update() was stopped after running for ";
  const size_t at = text.find(said);
  ASSERT_NE(at, std::string::npos) << text;
  const int seconds = std::stoi(text.substr(at + said.size()));
  EXPECT_GE(seconds, 2) << text;
  EXPECT_LE(seconds, ran + 0.5) << text;
}

/* Calls that return in time are never asked about, however long they run
   together: each call's time starts anew. The first call of the time
   counts from its own start, not from the universe's making. */
TEST_F(LongCallTest, CallsThatReturnInTimeAreNeverAsked) {
  answer({}, 0.3, false);
  // About a millisecond of instructions each, far more than the hook's
  // period.
  loadWithUpdate("local s = 0 for i = 1, 20000 do s = s + i end");
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    universe->update(0.01);
    universe->runScript("local s = 0 for i = 1, 20000 do s = s + i end");
  }
  EXPECT_TRUE(asked.empty());
}

/* The hook cannot run inside a native function: a call that spends its
   time there is asked about at its next Lua instructions, and a Wait lets
   it finish as it would have. */
TEST_F(LongCallTest, ALongNativeCallIsAskedAboutOnceItReturns) {
  answer({false}, 0.1);
  universe->runScript("os.execute('sleep 1') x = 0 for i = 1, 5000 do x = x + 1 end");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_GE(asked[0].seconds, 1.0);
  EXPECT_EQ(eval("x"), "5000");
}

/* A loop of slow native commands, a few instructions each: it is asked
   about within a few of them once it is due, not a thousand instructions
   later. Each sleep takes its 0.05 s at least, so few have run. */
TEST_F(LongCallTest, ALoopOfSlowNativeCommandsIsAskedAboutSoon) {
  answer({true}, 0.3);
  std::string text;
  {
    Capture err(std::cerr);
    universe->runScript(
        "n = 0 local t0 = os.time() while os.time() - t0 < 60 do n = n + 1 os.execute('sleep 0.05') end");
    text = err.text();
  }
  EXPECT_NE(text.find("a command was stopped"), std::string::npos) << text;
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_LE(std::stoi(eval("n")), 10);
}

// A native function that runs a command in the universe it is called from,
// as the window's add_slider sends a slider's value.
int runNested(lua_State* L) {
  auto* u = static_cast<jx::Universe*>(lua_touserdata(L, lua_upvalueindex(1)));
  u->runScript(luaL_checkstring(L, 1));
  return 0;
}

/* A call made from inside a call belongs to the outer one: it is named as
   the outer one, and its stop ends the outer one too, though the inner
   command's failure is caught and reported. */
TEST_F(LongCallTest, ACallInsideACallIsTheOuterOnes) {
  lua_pushlightuserdata(L(), universe.get());
  lua_pushcclosure(L(), runNested, 1);
  lua_setglobal(L(), "nested");
  answer({true}, 0.05);
  module("lc", "local M = {}\nfunction M.setup()\nnested(\"" + std::string(kLongLoop) +
                   "\")\nM.after = true\nend\nreturn M\n");
  std::string text;
  {
    Capture err(std::cerr);
    text = thrown([&] { universe->loadScript("lc"); });
    EXPECT_NE(err.text().find("setup() was stopped"), std::string::npos) << err.text();
  }
  EXPECT_NE(text.find("Lua error in lc.setup()"), std::string::npos) << text;
  EXPECT_NE(text.find("setup() was stopped"), std::string::npos) << text;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].function, "setup()");
  EXPECT_EQ(eval("package.loaded.lc.after"), "nil");
}

}  // namespace
