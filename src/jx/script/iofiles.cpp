#include "jx/script/iofiles.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/filesentinels.h"
#include "jx/script/replacedfunctions.h"

namespace jx {
namespace iofiles {

namespace {

// Lua's own io function whose place replacement took; its first result,
// if a file without a sentinel, gets one.
int handOut(lua_State* L, lua_CFunction replacement) {
  const int n = callLuasOwn(L, replacement);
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

int ioOpen(lua_State* L) { return handOut(L, ioOpen); }
int ioPopen(lua_State* L) { return handOut(L, ioPopen); }
int ioTmpfile(lua_State* L) { return handOut(L, ioTmpfile); }
int ioInput(lua_State* L) { return handOut(L, ioInput); }
int ioOutput(lua_State* L) { return handOut(L, ioOutput); }

int ioLines(lua_State* L) {
  const int n = callLuasOwn(L, ioLines);
  // The iterator holds the file it reads, a new one when named.
  if (n > 0 && lua_getupvalue(L, -n, 1)) {
    filesentinels::watchFile(L, -1);
    lua_pop(L, 1);
  }
  return n;
}

}  // namespace iofiles
}  // namespace jx
