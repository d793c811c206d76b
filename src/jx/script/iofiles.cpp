#include "jx/script/iofiles.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/filesentinels.h"
#include "jx/script/replacedfunctions.h"

namespace jx {
namespace iofiles {

namespace {

// Lua's own io function at where; its first result, if a file without a
// sentinel, gets one.
int handOut(lua_State* L, const char* where) {
  const int n = callLuasOwn(L, where);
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
  for (const char* name : {"stdin", "stdout", "stderr"}) {
    lua_getfield(L, io, name);
    filesentinels::watchFile(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

int ioOpen(lua_State* L) { return handOut(L, "io.open"); }
int ioPopen(lua_State* L) { return handOut(L, "io.popen"); }
int ioTmpfile(lua_State* L) { return handOut(L, "io.tmpfile"); }
int ioInput(lua_State* L) { return handOut(L, "io.input"); }
int ioOutput(lua_State* L) { return handOut(L, "io.output"); }

int ioLines(lua_State* L) {
  const int n = callLuasOwn(L, "io.lines");
  // The iterator holds the file it reads, a new one when named.
  if (n > 0 && lua_getupvalue(L, -n, 1)) {
    filesentinels::watchFile(L, -1);
    lua_pop(L, 1);
  }
  return n;
}

}  // namespace iofiles
}  // namespace jx
