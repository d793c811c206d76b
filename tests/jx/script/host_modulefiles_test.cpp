// Script modules, loadfile and dofile find and load script files as Lua's
// do, but what stands at a name that is no regular file is refused at once
// instead of waited on, and is never opened.
#include "host_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "support/blockedwriter.h"
#include "support/heap.h"
#include "support/pipewatch.h"
#include "support/sanitizers.h"
#include "jx/binding/lua_heap.h"
#include "jx/script/memorybudget.h"
#include "support/descriptors.h"

namespace {

using hosttest::HostTest;

/* What code gives in L: each result as type and text (functions and
   tables by type alone), or "error: " and what it raised. */
std::string answers(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  std::string out;
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    out = std::string("error: ") + lua_tostring(L, -1);
  } else {
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      out += std::string(luaL_typename(L, i)) + " ";
      if (lua_type(L, i) != LUA_TFUNCTION && lua_type(L, i) != LUA_TTABLE) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        out += lua_tostring(L, -1);
        lua_pop(L, 1);
      }
      out += "; ";
    }
  }
  lua_settop(L, top);
  return out;
}

// The standard input read from file while it lives.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& file) : mSaved(::dup(0)) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::dup2(fd, 0);
    ::close(fd);
    std::clearerr(stdin);
  }
  ~StdinFrom() {
    ::dup2(mSaved, 0);
    ::close(mSaved);
    std::clearerr(stdin);
  }

 private:
  int mSaved;
};

/* Each row is required, loaded with loadfile (its chunk then called) and
   run with dofile, from the universe and from a plain Lua state on the
   same search path: a missing module (the places tried), a dotted name in
   a folder, a syntax error, a run-time error, a first line that begins
   with "#" (left out, its line still counted) before a script and before a
   precompiled chunk, and a folder for loadfile and dofile: the same
   results and messages. loadfile and dofile without a name read the
   standard input. */
TEST_F(HostTest, ChunksLoadAsLuaLoadsThem) {
  folder.write("sub/inner.lua", "return { value = 1 }\n");
  module("syntax", "local x = \nreturn {\n");
  module("fails", "local M = {}\nlocal y = nil + 1\nreturn M\n");
  module("hashed", "#!/usr/bin/lua\nlocal M = {}\nerror('third line')\nreturn M\n");
  module("several", "return 1, 'two', nil, false\n");
  ASSERT_EQ(::mkdir((folder.path() + "/folder.lua").c_str(), 0755), 0);
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  lua_getglobal(plain, "package");
  lua_pushstring(plain, eval("package.path").c_str());
  lua_setfield(plain, -2, "path");
  lua_pop(plain, 1);
  ASSERT_EQ(answers(plain, "local f = io.open('" + folder.path() + "/compiled.lua', 'wb')\n"
                           "f:write('#!/usr/bin/lua\\n', string.dump(function() return 42, 'compiled' end))\n"
                           "f:close()"),
            "");
  std::map<std::string, std::string> raised;
  for (const char* name : {"nosuch", "sub.inner", "syntax", "fails", "hashed", "compiled", "several"}) {
    const std::string code = std::string("return require('") + name + "')";
    raised[name] = answers(L(), code);
    EXPECT_EQ(raised[name], answers(plain, code)) << name;
  }
  EXPECT_EQ(raised["sub.inner"], "table ; ");
  EXPECT_EQ(raised["hashed"], "error: " + at("hashed", 3) + " third line");
  EXPECT_EQ(raised["compiled"], "number 42; ");
  for (const char* name : {"nosuch", "sub/inner", "syntax", "fails", "hashed", "compiled", "several", "folder"}) {
    const std::string file = "'" + folder.path() + "/" + name + ".lua'";
    for (const std::string& code : {"local f, m = loadfile(" + file + ")\nif not f then return f, m end\nreturn pcall(f)",
                                    "return dofile(" + file + ")"}) {
      const std::string got = answers(L(), code);
      EXPECT_EQ(got, answers(plain, code)) << code;
      EXPECT_EQ(got.find("not a regular file"), std::string::npos) << got;
    }
  }
  EXPECT_EQ(answers(L(), "return dofile('" + folder.path() + "/several.lua')"),
            "number 1; string two; nil nil; boolean false; ");
  EXPECT_EQ(answers(L(), "return loadfile('" + folder.path() + "/nosuch.lua')"),
            "nil nil; string cannot open " + folder.path() + "/nosuch.lua: " + std::strerror(ENOENT) + "; ");
  EXPECT_EQ(answers(L(), "return dofile('" + folder.path() + "/folder.lua')"),
            "error: cannot read " + folder.path() + "/folder.lua: " + std::strerror(EISDIR));
  folder.write("input.lua", "return 7, ...\n");
  for (const std::string& code : {std::string("return loadfile()('x')"), std::string("return dofile()"),
                                  std::string("local f, m = loadfile(nil) return m or f('y')")}) {
    std::string got;
    {
      StdinFrom input(folder.path() + "/input.lua");
      got = answers(L(), code);
    }
    StdinFrom input(folder.path() + "/input.lua");
    EXPECT_EQ(got, answers(plain, code)) << code;
    EXPECT_EQ(got.substr(0, 9), "number 7;") << code;
  }
  lua_close(plain);
}

/* A named pipe, a folder and a device where a script's file would be:
   require, loadfile and dofile refuse at once (within a second, never
   waiting for a writer), naming the file and what it is. */
TEST_F(HostTest, WhatIsNoRegularFileIsRefusedAsAScript) {
  const std::string pipe = folder.path() + "/piped.lua", inFolder = folder.path() + "/folder.lua",
                    device = folder.path() + "/zero.lua";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(inFolder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  const std::string isFolder = std::strerror(EISDIR);
  const struct {
    const char* name;
    const std::string& file;
    std::string why, loaded;  // what require and what loadfile say
  } rows[] = {
      {"piped", pipe, "not a regular file but a named pipe",
       "cannot open " + pipe + ": not a regular file but a named pipe"},
      {"folder", inFolder, isFolder, "cannot read " + inFolder + ": " + isFolder},
      {"zero", device, "not a regular file but a character device",
       "cannot open " + device + ": not a regular file but a character device"},
  };
  for (const auto& row : rows) {
    jxtest::PipeWatch watch(row.file);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(answers(L(), std::string("require('") + row.name + "')"),
              std::string("error: error loading module '") + row.name + "' from file '" + row.file + "':\n\t" +
                  row.why);
    EXPECT_EQ(answers(L(), "return loadfile('" + row.file + "')"), "nil nil; string " + row.loaded + "; ");
    EXPECT_EQ(answers(L(), "return dofile('" + row.file + "')"), "error: " + row.loaded);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << row.name;
    EXPECT_FALSE(watch.waitedOn()) << row.name;
  }
}

/* Another program waiting to write into the pipe is left waiting by each
   refusal (a look that opened the pipe would wake it, and its write would
   then break on the closed pipe); a reader that comes later gets its text. */
TEST_F(HostTest, AWriterWaitingOnAPipeOutlivesItsRefusal) {
  const std::string pipe = folder.path() + "/piped.lua";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string refused = "cannot open " + pipe + ": not a regular file but a named pipe";
  const struct {
    std::string code, answer;
  } rows[] = {
      {"require('piped')",
       "error: error loading module 'piped' from file '" + pipe + "':\n\tnot a regular file but a named pipe"},
      {"return loadfile('" + pipe + "')", "nil nil; string " + refused + "; "},
      {"return dofile('" + pipe + "')", "error: " + refused},
  };
  for (const auto& row : rows) {
    jxtest::BlockedWriter writer(pipe, "x = 1\n");
    ASSERT_TRUE(writer.stillWaiting());
    EXPECT_EQ(answers(L(), row.code), row.answer);
    EXPECT_TRUE(writer.stillWaiting()) << row.code;
    std::string got;
    EXPECT_TRUE(writer.letGo(&got)) << row.code << ": the writer died";
    EXPECT_EQ(got, "x = 1\n") << row.code;
  }
}

// The descriptors the process has open.
/* leaveRoom(k): Lua's heap full but for k bytes, from now on: the budget
   ends k bytes past where Lua code is refused. */
int leaveRoomFn(lua_State* L) {
  hosttest::giveRoom(L, jx::LuaHeap::kReserve + luaL_checknumber(L, 1));
  return 0;
}

/* Each way a script loads a file, with Lua's heap full but for a few bytes
   more at each try, until it ends: refused memory at every step it takes
   (finding the module on a long path, the places it tried, the message of
   a file that cannot be loaded, the chunk), it fails with Lua's "not
   enough memory" inside the script, and in the end gives what it gives
   with room. Lua's errors leave a native function by longjmp: nothing the
   host made is left allocated (its strings, a file's descriptor); the
   sanitizer build's leak check sees the rest. */
TEST_F(HostTest, RefusalsWhileAFileLoadsLeaveNothingAllocated) {
  module("found", "return {}\n");
  module("syntax", "local x = \n");
  ASSERT_EQ(::mkdir((folder.path() + "/folder.lua").c_str(), 0755), 0);
  const std::string file = "'" + folder.path() + "/found.lua'", missing = "'" + folder.path() + "/nosuch.lua'";
  const std::string rows[] = {
      "if package.loaded.found then package.loaded.found = nil end return require('found')",
      "return require('nosuch')",
      "return require('syntax')",
      "return require('folder')",
      "local f, m = loadfile(" + file + ") if not f then error(m, 0) end",
      "local f, m = loadfile(" + missing + ") if not f then error(m, 0) end",
      "return dofile(" + file + ")",
      "return dofile(" + missing + ")",
  };
  // Long places before the module's own, each tried and listed.
  std::string path;
  for (int i = 0; i < 8; ++i) path += folder.path() + "/" + std::string(240, 'n') + std::to_string(i) + "/?.lua;";
  // Runs a row in a universe of its own, with room or from no room up:
  // what it ended in, and how often it was refused.
  struct Ran {
    std::string ended;
    int refused;
  };
  auto run = [&](const std::string& call, bool full) {
    universe.reset(new jx::Universe(folder.path() + "/"));
    lua_register(L(), "leaveRoom", leaveRoomFn);
    const std::string code =
        "package.path = '" + path + "' .. package.path\n"
        "REFUSED, ENDED = 0, false\n"
        "local pcall, collectgarbage, leaveRoom, find = pcall, collectgarbage, leaveRoom, string.find\n"
        "local function call()\n" + call + "\nend\n" +
        (full ? "for room = 0, 1e6, 32 do\n"
                "  collectgarbage()\n"
                "  leaveRoom(room)\n"
                "  local ok, e = pcall(call)\n"
                "  if ok then ENDED = true break end\n"
                // A chunk refused as it compiles fails its module's load
                // with Lua's words.
                "  if not find(e, 'not enough memory', 1, true) then ENDED = e break end\n"
                "  REFUSED = REFUSED + 1\n"
                "end\n"
              : "local ok, e = pcall(call)\nENDED = ok or e\n");
    universe->runScript(code);
    const Ran ran = {eval("ENDED"), std::atoi(eval("REFUSED").c_str())};
    universe.reset();
    return ran;
  };
  std::vector<std::string> withRoom;
  for (const std::string& row : rows) withRoom.push_back(run(row, false).ended);
  // Whatever the first runs of the process leave for good is left (the C
  // library's caches of freed blocks fill in two).
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& row : rows) run(row, true);
  const size_t before = jxtest::heapInUse();
  const std::size_t descriptors = jxtest::openDescriptors();
  for (std::size_t i = 0; i < withRoom.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    const Ran ran = run(rows[i], true);
    EXPECT_EQ(ran.ended, withRoom[i]);
    EXPECT_GT(ran.refused, 0);
  }
  const size_t after = jxtest::heapInUse();
  EXPECT_EQ(jxtest::openDescriptors(), descriptors);
  // The path alone is 2 kB: a copy of it left at each refusal would show
  // (the C library's count moves by some tens of kilobytes with what its
  // caches keep).
  EXPECT_LT(after, before + (JXTEST_ASAN ? 1024 : 128 * 1024)) << after - before << " bytes more";
}

}  // namespace
