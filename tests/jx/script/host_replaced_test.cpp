// The functions of Lua's libraries that a universe holds in place of Lua's
// own: the one table that names them and the state agree, and what a
// replacement refuses it refuses by name.
#include "host_support.h"

#include <set>
#include <string>

#include "bindings_lua.h"
#include "jx/script/replacedfunctions.h"

namespace {

using hosttest::HostTest;

// The function at the top of L's stack as Lua's C function, or null.
lua_CFunction functionAt(lua_State* L) { return lua_iscfunction(L, -1) ? lua_tocfunction(L, -1) : nullptr; }

// The function in row's place in L; null where there is none.
lua_CFunction inPlace(lua_State* L, const jx::ReplacedFunction& row) {
  if (!jx::pushPlace(L, row)) return nullptr;
  lua_rawget(L, -2);
  const lua_CFunction f = functionAt(L);
  lua_pop(L, 2);
  return f;
}

/* Each row's function stands in its place in a universe's state, where a
   plain Lua state has one of Lua's own; and every function of Lua's
   libraries (each library's fields, and package.loaders) that is not the
   plain state's in the universe is a row of the table. */
TEST_F(HostTest, TheTableOfReplacedFunctionsIsWhatDiffersFromLua) {
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  std::set<std::string> rows;
  for (std::size_t i = 0; i < jx::kReplacedFunctionCount; ++i) {
    const jx::ReplacedFunction& row = jx::kReplacedFunctions[i];
    SCOPED_TRACE(row.where);
    EXPECT_TRUE(rows.insert(row.where).second) << "twice in the table";
    EXPECT_EQ(inPlace(L(), row), row.function);
    const lua_CFunction luas = inPlace(plain, row);
    EXPECT_NE(luas, nullptr);
    EXPECT_NE(luas, row.function);
    EXPECT_NE(std::string(row.adds), "");
  }
  std::set<std::string> differ;
  lua_getfield(plain, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L(), LUA_REGISTRYINDEX, "_LOADED");
  lua_pushnil(plain);
  while (lua_next(plain, -2)) {
    if (lua_type(plain, -2) == LUA_TSTRING && lua_istable(plain, -1)) {
      const std::string library = lua_tostring(plain, -2);
      lua_getfield(L(), -1, library.c_str());
      lua_pushnil(plain);
      while (lua_next(plain, -2)) {
        if (lua_type(plain, -2) == LUA_TSTRING && lua_isfunction(plain, -1)) {
          const std::string name = lua_tostring(plain, -2);
          lua_getfield(L(), -1, name.c_str());
          if (functionAt(L()) != functionAt(plain)) differ.insert(library == "_G" ? name : library + "." + name);
          lua_pop(L(), 1);
        }
        lua_pop(plain, 1);
      }
      lua_pop(L(), 1);
    }
    lua_pop(plain, 1);
  }
  lua_pop(L(), 1);
  lua_pop(plain, 1);
  lua_getglobal(plain, "package");
  lua_getfield(plain, -1, "loaders");
  lua_getfield(L(), LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L(), -1, "package");
  lua_getfield(L(), -1, "loaders");
  const int loaders = static_cast<int>(lua_objlen(plain, -1));
  EXPECT_EQ(static_cast<int>(lua_objlen(L(), -1)), loaders);
  for (int i = 1; i <= loaders; ++i) {
    lua_rawgeti(plain, -1, i);
    lua_rawgeti(L(), -1, i);
    if (functionAt(L()) != functionAt(plain)) differ.insert("package.loaders[" + std::to_string(i) + "]");
    lua_pop(L(), 1);
    lua_pop(plain, 1);
  }
  lua_pop(L(), 3);
  lua_close(plain);
  EXPECT_EQ(differ, rows);
}

/* debug.setmetatable gives no table to a userdata that newproxy did not
   make, whatever made it: a finaliser put there would run where no watch
   reaches it. The script gets one line naming the route, and the object
   keeps its metatable and works on. */
TEST_F(HostTest, AMetatableForAUserdataTheHostMadeIsRefused) {
  const struct {
    const char* name;
    const char* object;
    const char* works;  // an expression that uses it afterwards
  } rows[] = {
      {"a file", "io.stdout", "io.type(io.stdout)"},
      {"a script object", "vec3(1, 2, 3)", "vec3(1, 2, 3).y"},
      {"a class", "vec3", "vec3(1, 2, 3).z"},
      {"a set", "cube():select_all_vertices()", "type(cube():select_all_vertices().all)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string object = row.object;
    EXPECT_EQ(eval("type(" + object + ")"), "userdata");
    for (const std::string& table : {std::string("{}"), std::string("{__gc = function() end}")}) {
      const std::string said = eval("select(2, pcall(debug.setmetatable, " + object + ", " + table + "))");
      EXPECT_EQ(said,
                "debug.setmetatable: a userdata that newproxy did not make keeps its own metatable (a finaliser set "
                "there would run unwatched)");
    }
    // debug.getmetatable hands out only a file's (below).
    EXPECT_EQ(eval("getmetatable(" + object + ") ~= nil"), "true");
    EXPECT_NE(eval(row.works).substr(0, 6), "error:") << eval(row.works);
  }
}

/* Nor does a proxy get the files' metatable, which getmetatable hands out:
   the io library would take the proxy for a file, when it is closed or
   collected, and read a stream from memory past its end. The proxy keeps
   its own metatable, and the io library refuses it as Lua's does. */
TEST_F(HostTest, AProxyIsNotGivenTheFilesMetatable) {
  for (const char* proxy : {"newproxy()", "newproxy(true)"}) {
    SCOPED_TRACE(proxy);
    universe->runScript(std::string("P = ") + proxy + " MT = getmetatable(P)");
    EXPECT_EQ(eval("select(2, pcall(debug.setmetatable, P, getmetatable(io.stdout)))"),
              "debug.setmetatable: the io library's metatable of files is for its files alone (it would read a "
              "stream where a proxy holds none)");
    EXPECT_EQ(eval("getmetatable(P) == MT"), "true");
    EXPECT_EQ(eval("select(2, pcall(io.close, P))"), "bad argument #1 to '?' (FILE* expected, got userdata)");
    universe->runScript("P, MT = nil, nil collectgarbage()");
  }
}

/* What would hand a script the tables that hold the host's finalisers is
   refused by name: debug.getmetatable of every userdata the host made (a
   luabind object, a class, a set, an object of a class written in Lua),
   and debug.getregistry. Proxies and files, whose finalisers are watched
   whatever their metatable holds, keep Lua's answer. */
TEST_F(HostTest, WhatWouldHandOutTheHostsFinalisersIsRefusedByName) {
  universe->runScript("class 'Plain' function Plain:__init() end");
  for (const char* object : {"vec3(1, 2, 3)", "vec3", "cube()", "cube():select_all_vertices()", "Plain()"}) {
    SCOPED_TRACE(object);
    EXPECT_EQ(eval("select(2, pcall(debug.getmetatable, " + std::string(object) + "))"),
              "debug.getmetatable: a userdata the host made keeps its metatable to itself (a finaliser set there "
              "would run unwatched)");
  }
  EXPECT_EQ(eval("select(2, pcall(debug.getregistry))"),
            "debug.getregistry: the registry holds the host's own metatables and records (a finaliser set there "
            "would run unwatched)");
  EXPECT_EQ(eval("debug.getmetatable(io.stdout) == getmetatable(io.stdout)"), "true");
  EXPECT_EQ(eval("debug.getmetatable(io.tmpfile()) == getmetatable(io.stdout)"), "true");
  EXPECT_EQ(eval("(function() local p = newproxy(true) return debug.getmetatable(p) == getmetatable(p) end)()"),
            "true");
}

/* A close function in a file's environment that is no C function, which
   the io library would call through a null pointer, is refused when the
   file is closed and when it is collected; with the io library's own put
   back, the file closes. */
TEST_F(HostTest, AFilesCloseFunctionThatIsNoCFunctionIsRefused) {
  const struct {
    const char* name;
    const char* close;
    const char* said;
  } rows[] = {
      {"none", "nil", "a nil value"},
      {"a Lua function", "function() end", "a Lua function"},
      {"a table", "{}", "a table value"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    const std::string refused = std::string("a file's close function (__close in its environment) is ") + row.said +
                                ", where the io library calls a C function";
    universe->runScript(std::string("F = io.tmpfile() debug.setfenv(F, {__close = ") + row.close + "})");
    EXPECT_EQ(eval("select(2, pcall(F.close, F))"), refused);
    EXPECT_EQ(eval("select(2, pcall(io.close, F))"), refused);
    EXPECT_EQ(eval("io.type(F)"), "file");
    universe->runScript("debug.setfenv(F, debug.getfenv(io.open))");
    EXPECT_EQ(eval("F:close()"), "true");
    // Collected: the standard error, whose file is never closed.
    universe->runScript(std::string("local f = io.stderr io.stderr = nil debug.setfenv(f, {__close = ") + row.close +
                        "}) f = nil R = {pcall(collectgarbage)}");
    EXPECT_EQ(eval("R[1]"), "false");
    EXPECT_EQ(eval("R[2]"), refused);
  }
}

/* The first function of a finaliser's coroutine, which a script finds as
   its finaliser's caller, runs what it is given as the coroutine gives it
   (a function and one value) and nothing else: called with fewer values it
   took its function from the caller's registers and wrote its error over
   one of them. */
TEST_F(HostTest, AFinalisersCoroutineRunsOnlyWhatItIsGiven) {
  universe->runScript(
      "X = coroutine.create(function()\n"
      "  local p = newproxy(true)\n"
      "  getmetatable(p).__gc = function()\n"
      "    local run = debug.getinfo(2, 'f').func\n"
      "    local a = 'kept' local b = run() A = a\n"
      "    local c = 'kept' local d = run(print) C = c\n"
      "    run(function(v) R = v end, 'ran')\n"
      "  end\n"
      "  p = nil collectgarbage()\n"
      "end)\n"
      "coroutine.resume(X)");
  EXPECT_EQ(eval("A"), "kept");
  EXPECT_EQ(eval("C"), "kept");
  EXPECT_EQ(eval("R"), "ran");
}

/* A finaliser of the host's on the stack below a script's finaliser (a
   proxy's, an object's __finalize) is not handed out by debug.getinfo: a
   script that called it with an object between its two finalisers would
   have Lua call that object's __gc itself. The frame answers all else.
   Inside a call the finaliser runs in a coroutine of its own, and the
   host's is found on the thread that collected; outside calls, below the
   finaliser on the same thread. */
TEST_F(HostTest, TheHostsFinalisersAreNotHandedOutByDebugGetinfo) {
  const std::string refused =
      "debug.getinfo: a finaliser of the host's is not handed out (called by a script, it would let a finaliser "
      "run unwatched)";
  // seek(...): the first level of the stack (the arguments before the
  // level) whose function is refused, its message and what it is.
  universe->runScript(
      "function seek(...)\n"
      "  local n = select('#', ...)\n"
      "  for level = n == 0 and 2 or 0, 20 do\n"
      "    local args = {...} args[n + 1] = level args[n + 2] = 'f'\n"
      "    local ok, e = pcall(debug.getinfo, unpack(args, 1, n + 2))\n"
      "    if not ok then args[n + 2] = 'S' return e, debug.getinfo(unpack(args, 1, n + 2)).what end\n"
      "    if e == nil then return 'none' end\n"
      "  end\n"
      "end\n");
  const struct {
    const char* name;
    const char* finalised;  // the object in p, with `fin` called from its finaliser
  } objects[] = {
      {"a proxy", "local p = newproxy(true) getmetatable(p).__gc = fin"},
      {"a file",
       "local p = io.tmpfile() p:close() local gc = getmetatable(p).__gc\n"
       "getmetatable(p).__gc = function(self) fin() getmetatable(self).__gc = gc end"},
      {"a script object", "local p = vec3(1, 2, 3) p.__finalize = fin"},
  };
  for (const auto& o : objects) {
    SCOPED_TRACE(o.name);
    // In a call: X's own stack, below the coroutine the finaliser runs in.
    universe->runScript("X = coroutine.create(function()\n"
                        "  local fin = function() R, S = seek(X) end\n" +
                        std::string(o.finalised) + "\n  p = nil collectgarbage()\nend)\n"
                        "R, S = nil, nil coroutine.resume(X)");
    EXPECT_EQ(eval("R"), refused);
    EXPECT_EQ(eval("S"), "C");
    // Outside calls: the finaliser's own stack.
    EXPECT_EQ(jxtest::runLua(L(), "R, S = nil, nil local fin = function() R, S = seek() end\n" +
                                      std::string(o.finalised) + "\np = nil collectgarbage()"),
              "");
    EXPECT_EQ(eval("R"), refused);
    EXPECT_EQ(eval("S"), "C");
  }
}

/* Nor are the metamethods of the host's objects and classes, below the
   methods of a class written in Lua that they call: each trusts its
   arguments to be what its metatable is for, and luabind keeps the
   metatables themselves from scripts; called with a proxy, the class's
   constructor took it for a class and read memory past its end. The
   frame answers all else. */
TEST_F(HostTest, TheHostsMetamethodsAreNotHandedOutByDebugGetinfo) {
  universe->runScript(
      "function seek()\n"
      "  for level = 2, 20 do\n"
      "    local ok, e = pcall(debug.getinfo, level + 1, 'f')\n"
      "    if not ok then return e, debug.getinfo(level, 'S').what end\n"
      "    if e == nil then return 'none' end\n"
      "  end\n"
      "end\n"
      "class 'Seeking'\n"
      "function Seeking:__init() R, S = seek() end\n"
      "function Seeking:__add(other) R, S = seek() return 1 end\n"
      "function Seeking:__eq(other) R, S = seek() return true end\n"
      "function Seeking:__tostring() R, S = seek() return 'seeking' end\n");
  const char* const calls[] = {"Seeking()", "local x = Seeking() + Seeking()", "local x = Seeking() == Seeking()",
                               "local x = tostring(Seeking())"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    universe->runScript("local s = Seeking() R, S = nil, nil " + std::string(call));
    EXPECT_EQ(eval("R"),
              "debug.getinfo: a metamethod of the host's objects is not handed out (it takes its arguments for the "
              "objects it was made for, unchecked)");
    EXPECT_EQ(eval("S"), "C");
  }
}

}  // namespace
