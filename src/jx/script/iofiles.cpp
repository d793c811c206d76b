#include "jx/script/iofiles.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/registry.h"
#include "jx/script/scriptfinalisers.h"

namespace jx {
namespace iofiles {

namespace {

// The registry key of Lua's own functions, a table by their names.
char luasKey;

const char* const kReplaced[] = {"open", "lines", "popen", "tmpfile", "input", "output"};

/* Lua's own io function name, called in this frame with its arguments as
   they came: a function of the io library reads them by position, and
   names itself in its messages as the script called this one. */
int callLuas(lua_State* L, const char* name) {
  lua_pushlightuserdata(L, &luasKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_getfield(L, -1, name);
  const lua_CFunction luas = lua_tocfunction(L, -1);
  lua_pop(L, 2);
  if (!luas) return luaL_error(L, "the io library's %s is missing", name);
  return luas(L);
}

// Its first result, if a file without a sentinel, gets one.
int handOut(lua_State* L, const char* name) {
  const int n = callLuas(L, name);
  if (n > 0) scriptfinalisers::watchFile(L, lua_gettop(L) - n + 1);
  return n;
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "io");
  const int io = lua_gettop(L);
  if (!lua_istable(L, io)) {
    lua_settop(L, top);
    return;
  }
  lua_newtable(L);
  for (const char* name : kReplaced) {
    lua_getfield(L, io, name);
    lua_setfield(L, -2, name);
  }
  setRegistryValue(L, &luasKey);
  for (const char* name : {"stdin", "stdout", "stderr"}) {
    lua_getfield(L, io, name);
    scriptfinalisers::watchFile(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

int ioOpen(lua_State* L) { return handOut(L, "open"); }
int ioPopen(lua_State* L) { return handOut(L, "popen"); }
int ioTmpfile(lua_State* L) { return handOut(L, "tmpfile"); }
int ioInput(lua_State* L) { return handOut(L, "input"); }
int ioOutput(lua_State* L) { return handOut(L, "output"); }

int ioLines(lua_State* L) {
  const int n = callLuas(L, "lines");
  // The iterator holds the file it reads, a new one when named.
  if (n > 0 && lua_getupvalue(L, -n, 1)) {
    scriptfinalisers::watchFile(L, -1);
    lua_pop(L, 1);
  }
  return n;
}

}  // namespace iofiles
}  // namespace jx
