#include "jx/script/iofiles.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/registry.h"
#include "jx/script/filesentinels.h"

namespace jx {
namespace iofiles {

namespace {

// The registry key of Lua's own functions, a list in kReplaced's order.
char luasKey;

enum { OPEN = 1, LINES, POPEN, TMPFILE, INPUT, OUTPUT };
const char* const kReplaced[] = {"open", "lines", "popen", "tmpfile", "input", "output"};

/* Lua's own io function `which`, called in this frame with its arguments
   as they came: a function of the io library reads them by position, and
   names itself in its messages as the script called this one. */
int callLuas(lua_State* L, int which) {
  lua_pushlightuserdata(L, &luasKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_rawgeti(L, -1, which);
  const lua_CFunction luas = lua_tocfunction(L, -1);
  lua_pop(L, 2);
  if (!luas) return luaL_error(L, "the io library's %s is missing", kReplaced[which - 1]);
  return luas(L);
}

// Its first result, if a file without a sentinel, gets one.
int handOut(lua_State* L, int which) {
  const int n = callLuas(L, which);
  if (n > 0) filesentinels::watchFile(L, lua_gettop(L) - n + 1);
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
  for (int which = OPEN; which <= OUTPUT; ++which) {
    lua_getfield(L, io, kReplaced[which - 1]);
    lua_rawseti(L, -2, which);
  }
  setRegistryValue(L, &luasKey);
  for (const char* name : {"stdin", "stdout", "stderr"}) {
    lua_getfield(L, io, name);
    filesentinels::watchFile(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

int ioOpen(lua_State* L) { return handOut(L, OPEN); }
int ioPopen(lua_State* L) { return handOut(L, POPEN); }
int ioTmpfile(lua_State* L) { return handOut(L, TMPFILE); }
int ioInput(lua_State* L) { return handOut(L, INPUT); }
int ioOutput(lua_State* L) { return handOut(L, OUTPUT); }

int ioLines(lua_State* L) {
  const int n = callLuas(L, LINES);
  // The iterator holds the file it reads, a new one when named.
  if (n > 0 && lua_getupvalue(L, -n, 1)) {
    filesentinels::watchFile(L, -1);
    lua_pop(L, 1);
  }
  return n;
}

}  // namespace iofiles
}  // namespace jx
