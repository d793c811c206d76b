/*
 * Checks how a jx::Universe is built around its core module, finds and loads script modules, runs
 * their setup and steps their update functions, and which text a failure throws. Tests on the
 * HostTest fixture write Lua modules into a temporary folder, load them by name, and read the
 * outcome back by evaluating expressions in the same Lua state. Lua globals such as log and seen
 * carry what the scripts did to the assertions. Order matters throughout: modules step in the
 * order they were loaded, and a failed step stops the modules behind it. Several tests end by
 * requiring an empty Lua stack, so a failure path that leaves values behind shows up too.
 */
#include "host_support.h"

#include <vector>

namespace {

using hosttest::Capture;
using hosttest::HostTest;
using hosttest::TempFolder;

TEST(HostConstruction, FailsWithLuasMessageWhenTheCoreCannotBeRequired) {
  TempFolder empty;
  // Lua's default path holds "./?.lua": stand where no core is.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(empty.path());
  try {
    jx::Universe u(empty.path() + "/");
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    // Position 0 means the message begins with this text; the rest lists the paths Lua tried and
    // varies with the machine.
    EXPECT_EQ(0u, std::string(e.what()).find("module 'core.main' not found:")) << e.what();
    // The list of tried paths must name the folder passed to the constructor, which shows that it
    // was searched as well as the default path.
    EXPECT_NE(std::string::npos, std::string(e.what()).find(empty.path() + "/core/main.lua"));
  }

  TempFolder broken;
  // Level 0 keeps error() from putting a source position in front, so the whole message can be
  // compared.
  broken.write("core/main.lua", "error('core is broken', 0)\n");
  try {
    jx::Universe u(broken.path() + "/");
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("core is broken", e.what());
  }
  // The working directory belongs to the whole process. It is put back for the tests that follow,
  // and before the destructor of empty removes the folder it points to.
  std::filesystem::current_path(cwd);
}

TEST(HostConstruction, TheStagedCoreBesideTheExecutableLoads) {
  // Resolves the link to the running binary, so the test depends on the build placing
  // core/main.lua in the binary's folder, not on the working directory.
  const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  jx::Universe u(bin + "/");
  // Installed after the universe is built, so the check below covers what reading the command list
  // prints, not what construction prints.
  Capture err(std::cerr);
  EXPECT_FALSE(u.commandListByCategory().empty());
  EXPECT_EQ("", err.text());
}

TEST_F(HostTest, FolderPatternIsSearchedBeforeTheDefaultPathAndNewestFirst) {
  const std::string path = eval("package.path");
  EXPECT_EQ(0u, path.find(folder.path() + "/?.lua;")) << path;
  // The argument is a complete search pattern with its question mark, not a bare folder; it goes
  // in front of the old path, joined by a semicolon.
  universe->addScriptDirectory("/first/?.lua");
  EXPECT_EQ("/first/?.lua;" + path, eval("package.path"));

  // A module in a newer folder shadows one of the same name further back.
  TempFolder scripts;
  scripts.write("shadow.lua", "return { where = 'scripts' }\n");
  module("shadow", "return { where = 'exe' }\n");
  // The folder must be added before the first require of shadow: Lua keeps a loaded module in
  // package.loaded and would not search again.
  universe->addScriptDirectory(scripts.path() + "/?.lua");
  EXPECT_EQ("scripts", eval("require('shadow').where"));
}

// Each row: module source -> the text loadScript throws. "@N" stands for the
// module's source name at line N.
struct LoadFailure {
  const char* source;
  const char* expected;
};

TEST_F(HostTest, LoadFailuresThrowTheirTexts) {
  const std::vector<LoadFailure> cases = {
      {"", "Script m is not a module"},
      {"return 42\n", "Script m is not a module"},
      {"return { jxu = 1 }\n", "Script \"m\" overrides the \"jxu\" universe!"},
      // A run-time error in setup's own body: no function name, two blanks.
      {"local M = {}\nfunction M.setup()\n  local y = x + 1\nend\nreturn M\n",
       "Lua error in m.setup()\n!  @3 attempt to perform arithmetic on global 'x' (a nil value)"},
      // ... in a global function that setup calls: its name.
      {"function f()\n  return nil + 1\nend\nreturn { setup = function() f() end }\n",
       "Lua error in m.setup()\n! (global f) @2 attempt to perform arithmetic on a nil value"},
      // error() itself is the function at level 1.
      {"return { setup = function()\n  error('boom')\nend }\n",
       "Lua error in m.setup()\n! (global error) @2 boom"},
      // An error value that is not text.
      {"return { setup = function() error({}) end }\n",
       "Lua error in m.setup()\n! (global error) (error object is a table value)"},
      {"return { setup = function() error() end }\n",
       "Lua error in m.setup()\n! (global error) (error object is a nil value)"},
      {"return { setup = function() error(12, 0) end }\n", "Lua error in m.setup()\n! (global error) 12"},
  };
  for (const LoadFailure& c : cases) {
    // A folder and universe of its own for each row. The rows share the name m, and one Lua state
    // would hand back the module cached by an earlier row.
    hosttest::TempFolder f;
    f.write("core/main.lua", hosttest::kCore);
    f.write("m.lua", c.source);
    jx::Universe u(f.path() + "/");
    std::string expected = c.expected;
    std::string::size_type at = expected.find('@');
    if (at != std::string::npos)
      expected.replace(at, 2, f.path() + "/m.lua:" + expected.substr(at + 1, 1) + ":");
    EXPECT_EQ(expected, thrown([&] { u.loadScript("m"); })) << c.source;
    // A load that throws must still take its values off the Lua stack.
    EXPECT_EQ(0, lua_gettop(u.luaState()));
  }
}

TEST_F(HostTest, RequireFailuresThrowLuasMessage) {
  std::string missing = thrown([&] { universe->loadScript("nosuch"); });
  EXPECT_EQ(0u, missing.find("module 'nosuch' not found:")) << missing;

  // The table is left open, so the file is found but does not parse; Lua then names both module
  // and file. The parser's own words after that prefix are not compared.
  module("bad", "return {\n");
  std::string syntax = thrown([&] { universe->loadScript("bad"); });
  EXPECT_EQ(0u, syntax.find("error loading module 'bad' from file '" + folder.path() + "/bad.lua'"))
      << syntax;

  module("fails", "error('while loading', 0)\n");
  EXPECT_EQ("while loading", thrown([&] { universe->loadScript("fails"); }));
  EXPECT_EQ(0, lua_gettop(L()));
}

// A script named like one of Lua's own libraries would load that library in
// its place; even a file of that name beside it is refused.
TEST_F(HostTest, ScriptsNamedLikeLuasLibrariesAreRefused) {
  Capture out(std::cout);
  for (const char* name : {"math", "string", "table", "os", "io", "debug", "coroutine", "package", "_G"}) {
    // The module is complete, with both functions, so its name is the one thing left to refuse.
    module(name, "return { setup = function() end, update = function() end }\n");
    EXPECT_EQ(std::string("The name \"") + name +
                  "\" is taken by Lua's own library of that name: save the script under another name.",
              thrown([&] { universe->loadScript(name); }));
    EXPECT_EQ(0, lua_gettop(L()));
  }
  EXPECT_EQ("", out.text());  // no word of a missing setup
  module("mathx", "return { setup = function() end, update = function() end }\n");
  universe->loadScript("mathx");  // only the very names
}

// What require would hand back unread: every name a fresh universe has
// already loaded is a library name, but for the dotted core module.
TEST_F(HostTest, EveryModuleAFreshUniverseHoldsIsALibraryNameOrDotted) {
  // The keys are sorted because pairs() promises no order. The function is called on the spot
  // since eval() takes an expression, not statements.
  const std::string names =
      eval("(function() local t = {} for k in pairs(package.loaded) do t[#t + 1] = k end table.sort(t) "
           "return table.concat(t, ' ') end)()");
  EXPECT_EQ("_G core.main coroutine debug io math os package string table", names);
  // Splits the list at blanks: "math" has no dot and must be a library name, "core.main" has one
  // and must not be.
  std::istringstream words(names);
  for (std::string name; words >> name;)
    EXPECT_EQ(name.find('.') == std::string::npos, jx::Universe::isLibraryName(name)) << name;
}

TEST_F(HostTest, LoadingTheSameModuleTwiceOverridesJxu) {
  module("m", "return { setup = function() end, update = function() end }\n");
  universe->loadScript("m");
  // require returns the same cached table, which still holds the jxu field from the first load, so
  // it is refused like a script that defines jxu itself.
  EXPECT_EQ("Script \"m\" overrides the \"jxu\" universe!", thrown([&] { universe->loadScript("m"); }));
}

TEST_F(HostTest, LoadSetsJxuRunsSetupAndKeepsUpdate) {
  // setup stores the text of M.jxu in a global, which proves that the field is set before setup
  // runs.
  module("m",
         "local M = {}\n"
         "function M.setup() seen = tostring(M.jxu) end\n"
         "function M.update(dt) end\n"
         "return M\n");
  Capture out(std::cout);
  universe->loadScript("m");
  std::ostringstream self;
  self << *universe;
  EXPECT_EQ(self.str(), eval("seen"));
  EXPECT_EQ(0u, self.str().find("universe 0x"));
  // The host keeps the step function in a global named after the module, here m_update; it must be
  // the very function of the module's table.
  EXPECT_EQ("true", eval("m_update == require('m').update"));
  EXPECT_EQ("", out.text());
}

TEST_F(HostTest, MissingSetupOrUpdateWarnsAndLoadsOn) {
  module("nosetup", "return { update = function(dt) log = (log or '') .. 'nosetup ' end }\n");
  module("noupdate", "return { setup = function() end }\n");
  module("other", "return { setup = function() end, update = function(dt) log = (log or '') .. 'other ' end }\n");
  Capture out(std::cout);
  universe->loadScript("nosetup");
  universe->loadScript("noupdate");
  universe->loadScript("other");
  EXPECT_EQ(
      "Warning: nosetup doesn't have a setup function!\n"
      "Warning: noupdate doesn't have an update function!\n",
      out.text());
  // Without an update function no global is made, and the steps below pass over the module.
  EXPECT_EQ("nil", eval("noupdate_update"));
  universe->update(0.01);
  universe->update(0.01);
  EXPECT_EQ("nosetup other nosetup other ", eval("log"));
}

TEST_F(HostTest, UpdateRunsModulesInLoadOrderWithTheStepAndTheTimeBeforeIt) {
  const char* src =
      "local M = {}\n"
      "function M.setup() log = (log or '') .. 'setup:NAME ' end\n"
      "function M.update(dt) log = log .. 'NAME(' .. dt .. ',' .. M.jxu:time() .. ',' .. M.jxu.t .. ') ' end\n"
      "return M\n";
  // Loaded as b then a, so that load order cannot be mistaken for alphabetical order.
  for (const char* name : {"b", "a"}) {
    std::string s = src;
    // Ends because neither replacement text contains NAME itself.
    for (std::string::size_type i; (i = s.find("NAME")) != std::string::npos;) s.replace(i, 4, name);
    module(name, s);
  }
  universe->loadScript("b");
  universe->loadScript("a");
  EXPECT_EQ(0.0, universe->time());
  universe->update(0.25);
  universe->update(0.5);
  // Both modules of a step see the time before it: the step of 0.5 starts at 0.25, and the clock
  // reads 0.75 afterwards. These values are exact in binary, so they print short and compare
  // exactly.
  EXPECT_EQ("setup:b setup:a b(0.25,0,0) a(0.25,0,0) b(0.5,0.25,0.25) a(0.5,0.25,0.25) ", eval("log"));
  EXPECT_EQ(0.75, universe->time());
}

TEST_F(HostTest, TimeIsTheDoublePrecisionSumOfTheSteps) {
  double sum = 0;
  for (int i = 0; i < 100; ++i) {
    universe->update(0.01);  // no modules: the step still counts
    sum += 0.01;
  }
  // Compared exactly: a hundred additions of 0.01 in double do not give 1, so a clock kept in
  // float or computed as count times step would miss this sum.
  EXPECT_EQ(sum, universe->time());
}

TEST_F(HostTest, UpdateFailuresThrowAndStopTheStep) {
  module("a", "return { update = function(dt) log = (log or '') .. 'a ' end }\n");
  module("b", "return { update = function(dt) log = (log or '') .. 'b ' end }\n");
  Capture out(std::cout);  // their setup warnings
  universe->loadScript("a");
  universe->loadScript("b");
  universe->update(0.01);

  // A module may swap its step function by assigning the global.
  universe->runScript("a_update = function(dt) log = log .. 'A ' end");
  universe->update(0.01);
  EXPECT_EQ("a b A b ", eval("log"));

  universe->runScript("a_update = 5");
  EXPECT_EQ("Script \"a\" doesn't have a update function", thrown([&] { universe->update(0.01); }));
  EXPECT_EQ("a b A b ", eval("log"));  // b did not run in that step
  // Two steps succeeded; the failed one did not advance the time.
  EXPECT_DOUBLE_EQ(0.02, universe->time());

  universe->runScript("a_update = function(dt) local t = nil; return t.x end");
  EXPECT_EQ("Lua error: [string \"line\"]:1: attempt to index local 't' (a nil value)",
            thrown([&] { universe->update(0.01); }));

  // No message handler in the step: the message is Lua's own.
  module("c", "return { setup = function() end, update = function(dt)\n  error('step failed')\nend }\n");
  // Gives a and b harmless functions again; they step before c, and a failure there would hide the
  // one from c.
  universe->runScript("a_update = function() end; b_update = a_update");
  universe->loadScript("c");
  EXPECT_EQ("Lua error: " + at("c", 2) + " step failed", thrown([&] { universe->update(0.01); }));
  universe->runScript("c_update = function() error({}) end");
  EXPECT_EQ("Lua error: (error object is a table value)", thrown([&] { universe->update(0.01); }));
  EXPECT_EQ(0, lua_gettop(L()));
}

TEST_F(HostTest, ScriptsThatBreakTheirTablesCannotEndTheProgram) {
  // Metamethods that raise errors where the host reads or writes a table.
  module("trap",
         "return setmetatable({}, { __index = function(t, k)\n"
         "  if k == 'setup' then error('no peeking', 0) end\nend })\n");
  // The trap raises for the key setup alone; other keys read as nil. The host's own read sets it
  // off, outside a script function, so the text comes without the "Lua error in" heading.
  EXPECT_EQ("no peeking", thrown([&] { universe->loadScript("trap"); }));
  module("locked", "return setmetatable({}, { __newindex = function() error('read only', 0) end })\n");
  // The table is empty, so storing a new field in it goes through __newindex and raises.
  EXPECT_EQ("read only", thrown([&] { universe->loadScript("locked"); }));
  EXPECT_EQ(0, lua_gettop(L()));
}

}  // namespace
