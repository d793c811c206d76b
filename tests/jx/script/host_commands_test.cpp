/*
 * Runs commands, the command list and the error message handler in a fixture's universe and
 * compares texts and values with exact expectations. A command gives nothing back to its caller,
 * so a test has it store results in Lua globals and reads those with eval; failures are read from
 * std::cerr through a Capture. A Capture must therefore exist before the call it watches. Several
 * tests end by checking that the Lua stack is empty, as a value left behind by a failing call
 * would pile up from one call to the next.
 */
#include "host_support.h"

#include <algorithm>
#include <vector>

#include <boost/tuple/tuple_comparison.hpp>
#include <boost/tuple/tuple_io.hpp>

namespace {

using hosttest::Capture;
using hosttest::HostTest;

TEST_F(HostTest, CommandsRunWithJxuSetAndReportFailuresOnStderr) {
  Capture err(std::cerr);
  universe->runScript("seen = tostring(jxu)");
  std::ostringstream self;
  self << *universe;
  EXPECT_EQ(self.str(), eval("seen"));
  universe->runScript("return 1, 2, 3");  // results are not shown
  EXPECT_EQ("", err.text());

  // A syntax error fails before anything runs. One newline in the whole text, and that at its end,
  // means the report is a single line.
  universe->runScript("x = = 1");
  std::string syntax = err.text();
  EXPECT_EQ(0u, syntax.find("[string \"line\"]:1:")) << syntax;
  EXPECT_EQ('\n', syntax.back());
  EXPECT_EQ(1, std::count(syntax.begin(), syntax.end(), '\n'));
}

TEST_F(HostTest, CommandFailureTexts) {
  // Lua adds a position only to string errors, so error({}) is reported by its type alone. The
  // first case breaks on its second line, hence ":2:".
  const std::vector<std::pair<const char*, const char*> > cases = {
      {"local t = nil\nreturn t.x", "[string \"line\"]:2: attempt to index local 't' (a nil value)\n"},
      {"error('oops')", "[string \"line\"]:1: oops\n"},
      {"error({})", "(error object is a table value)\n"},
      {"jxu = nil; jxu:time()", "[string \"line\"]:1: attempt to index global 'jxu' (a nil value)\n"},
  };
  for (const auto& c : cases) {
    Capture err(std::cerr);
    universe->runScript(c.first);
    EXPECT_EQ(c.second, err.text()) << c.first;
  }
  // The universe goes on, with jxu set again by the next command.
  universe->runScript("ok = jxu:time()");
  // No update has run yet, so the universe's time is still 0.
  EXPECT_EQ("0", eval("ok"));
  EXPECT_EQ(0, lua_gettop(L()));
}

/* What the shell registers stands in for here: send(code) hands code to the
   universe as a slider does, and notes whether the universe was closing;
   ran() notes that a command ran. */
jx::Universe* gSendTo = nullptr;
std::vector<bool> gSentWhileClosing;
int gRan = 0;

// The note is taken before the command is handed on, so a refused command leaves its entry too.
int sendFn(lua_State* L) {
  gSentWhileClosing.push_back(jx::Universe::isClosing(L));
  gSendTo->runScript(luaL_checkstring(L, 1));
  return 0;
}

int ranFn(lua_State*) {
  ++gRan;
  return 0;
}

/* A finalizer run while the universe is deleted sends a command: it is
   refused on stderr, not run in the state being closed. The same command
   sent before runs. */
TEST_F(HostTest, CommandsSentToAClosingUniverseAreRefused) {
  // A raw pointer, since the finalizer needs the universe while universe.reset() is already
  // deleting it. The globals outlive a test and are set afresh here.
  gSendTo = universe.get();
  gSentWhileClosing.clear();
  gRan = 0;
  lua_register(L(), "send", sendFn);
  lua_register(L(), "ran", ranFn);
  // The first send runs at once, nested in this command. The global keep holds the proxy, so its
  // finalizer waits for the close.
  universe->runScript("send('ran()')\n"
                      "keep = newproxy(true) getmetatable(keep).__gc = function() send('ran()') end");
  ASSERT_EQ(gRan, 1);
  Capture err(std::cerr);
  universe.reset();
  // The second entry proves that the finalizer got as far as send; gRan still at 1 proves that its
  // command did not run.
  EXPECT_EQ(gSentWhileClosing, std::vector<bool>({false, true}));
  EXPECT_EQ(gRan, 1);
  EXPECT_EQ(err.text(), "The script's universe is closing: the command was not run.\n");
}

typedef jx::Universe::Command Command;

TEST_F(HostTest, CommandListReadsTableEntries) {
  Capture err(std::cerr);
  EXPECT_TRUE(universe->commandListByCategory().empty());  // the test core's {}

  universe->runScript(
      "function command_list_by_category() return {\n"
      "  'a string is skipped',\n"
      "  { category = 'math', name = 'noise', docstring = 'noise(x)' },\n"
      "  { category = 'math', name = 'sqr' },\n"
      "  { category = 7, name = 8, docstring = true },\n"
      "  setmetatable({}, { __index = function(t, k) return 'meta_' .. k end }),\n"
      "} end");
  const std::list<Command> got = universe->commandListByCategory();
  // Five entries give four commands: the string is dropped, while a table always counts, even with
  // no usable field. Numbers are not converted to text, and fields are read through __index, which
  // yields "meta_category".
  const std::vector<Command> expected = {
      Command("math", "noise", "noise(x)"),
      Command("math", "sqr", ""),
      Command("", "", ""),  // fields that are not strings read as ""
      Command("meta_category", "meta_name", "meta_docstring"),
  };
  EXPECT_EQ(expected, std::vector<Command>(got.begin(), got.end()));

  // Of several results the last one counts.
  universe->runScript("function command_list_by_category() return 5, { { category = 'c' } } end");
  EXPECT_EQ(1u, universe->commandListByCategory().size());
  EXPECT_EQ("", err.text());
  EXPECT_EQ(0, lua_gettop(L()));
}

TEST_F(HostTest, CommandListFailuresGoToStderrAndGiveAnEmptyList) {
  // The last result must be a table: 5, no result and a nil after a table all fail alike. In the
  // final case the first entry reads well and the second raises an error, and the list still comes
  // back empty.
  const std::vector<std::pair<const char*, const char*> > cases = {
      {"command_list_by_category = nil",
       "[string \"return command_list_by_category()\"]:1: attempt to call global "
       "'command_list_by_category' (a nil value)\n"},
      {"function command_list_by_category() error('no list', 0) end", "no list\n"},
      {"function command_list_by_category() return 5 end",
       "Can't execute command_list_by_category() for some reason..."},
      {"function command_list_by_category() end", "Can't execute command_list_by_category() for some reason..."},
      {"function command_list_by_category() return {}, nil end",
       "Can't execute command_list_by_category() for some reason..."},
      {"function command_list_by_category()\n"
       "  return { {}, setmetatable({}, { __index = function() error('bad entry', 0) end }) }\nend",
       "bad entry\n"},
  };
  for (const auto& c : cases) {
    // Defined before the Capture, so that only the listing's own output is compared.
    universe->runScript(c.first);
    Capture err(std::cerr);
    EXPECT_TRUE(universe->commandListByCategory().empty()) << c.first;
    EXPECT_EQ(c.second, err.text()) << c.first;
  }
  EXPECT_EQ(0, lua_gettop(L()));
}

// The handler called as Lua calls it, and directly from native code where
// no call level 1 exists.
TEST_F(HostTest, MessageHandlerTexts) {
  // The prefix names the function that was running: error itself in r1 and r4, arith in r2. arith
  // is called from a Lua function because one that xpcall calls directly has no name, as r3 shows
  // with its bare leading space.
  universe->runScript(
      "function named() error('inside', 0) end\n"
      "function arith() return {} + 1 end\n"
      "_, r1 = xpcall(named, jxerrorfunc)\n"
      "_, r2 = xpcall(function() arith() end, jxerrorfunc)\n"
      "_, r3 = xpcall(function() local t = {} ; t.x.y = 1 end, jxerrorfunc)\n"
      "_, r4 = xpcall(function() error(setmetatable({}, {})) end, jxerrorfunc)\n");
  EXPECT_EQ("(global error) inside", eval("r1"));
  EXPECT_EQ("(global arith) [string \"line\"]:2: attempt to perform arithmetic on a table value", eval("r2"));
  EXPECT_EQ(" [string \"line\"]:5: attempt to index field 'x' (a nil value)", eval("r3"));
  EXPECT_EQ("(global error) (error object is a table value)", eval("r4"));

  struct Direct {
    void (*push)(lua_State*);
    const char* expected;
  };
  const Direct direct[] = {
      {[](lua_State* L) { lua_pushstring(L, "plain"); }, " plain"},
      {[](lua_State* L) { lua_pushnumber(L, 2.5); }, " 2.5"},
      {[](lua_State* L) { lua_newtable(L); }, " (error object is a table value)"},
      {[](lua_State*) {}, " (error object is a no value value)"},
  };
  for (const Direct& d : direct) {
    lua_pushcfunction(L(), jx::Universe::debugFileAndLine);
    // Counted with the handler already pushed, so the difference is its number of arguments: 1 for
    // most rows, 0 for the last, which pushes nothing and gets "no value" as the type.
    const int before = lua_gettop(L());
    d.push(L());
    ASSERT_EQ(0, lua_pcall(L(), lua_gettop(L()) - before, 1, 0));
    EXPECT_STREQ(d.expected, lua_tostring(L(), -1));
    lua_settop(L(), 0);
  }
}

}  // namespace
