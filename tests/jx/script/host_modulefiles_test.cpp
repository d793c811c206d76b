// Script modules are found where Lua finds them and load as Lua loads them,
// but what stands at a module's name that is no regular file is refused at
// once instead of waited on.
#include "host_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "support/pipewatch.h"

namespace {

using hosttest::HostTest;

// What require(name) raises in L, or "loaded".
std::string requireError(lua_State* L, const std::string& name) {
  const std::string code = "require('" + name + "')";
  const int top = lua_gettop(L);
  std::string out = "loaded";
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) out = lua_tostring(L, -1);
  lua_settop(L, top);
  return out;
}

/* Each row is required from the universe and from a plain Lua state on the
   same search path: a missing module (the places tried), a dotted name in
   a folder, a syntax error, a run-time error, and a first line that begins
   with "#" (left out, its line still counted): the same messages. */
TEST_F(HostTest, ModulesLoadAsLuaLoadsThem) {
  folder.write("sub/inner.lua", "return { value = 1 }\n");
  module("syntax", "local x = \nreturn {\n");
  module("fails", "local M = {}\nlocal y = nil + 1\nreturn M\n");
  module("hashed", "#!/usr/bin/lua\nlocal M = {}\nerror('third line')\nreturn M\n");
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  lua_getglobal(plain, "package");
  lua_pushstring(plain, eval("package.path").c_str());
  lua_setfield(plain, -2, "path");
  lua_pop(plain, 1);
  std::map<std::string, std::string> raised;
  for (const char* name : {"nosuch", "sub.inner", "syntax", "fails", "hashed"}) {
    raised[name] = requireError(L(), name);
    EXPECT_EQ(raised[name], requireError(plain, name)) << name;
  }
  EXPECT_EQ(raised["sub.inner"], "loaded");
  EXPECT_EQ(raised["hashed"], at("hashed", 3) + " third line");
  lua_close(plain);
}

/* A named pipe, a folder and a device where a module's file would be:
   require refuses at once, naming the file and what it is. */
TEST_F(HostTest, WhatIsNoRegularFileIsRefusedAsAModule) {
  const std::string pipe = folder.path() + "/piped.lua", inFolder = folder.path() + "/folder.lua",
                    device = folder.path() + "/zero.lua";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(inFolder.c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  const struct {
    const char* name;
    const std::string& file;
    std::string why;
  } rows[] = {
      {"piped", pipe, "not a regular file but a named pipe"},
      {"folder", inFolder, std::strerror(EISDIR)},
      {"zero", device, "not a regular file but a character device"},
  };
  for (const auto& row : rows) {
    jxtest::PipeWatch watch(row.file);
    EXPECT_EQ(requireError(L(), row.name),
              std::string("error loading module '") + row.name + "' from file '" + row.file + "':\n\t" + row.why);
    EXPECT_FALSE(watch.waitedOn()) << row.name;
  }
}

}  // namespace
