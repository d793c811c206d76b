#include "jx/script/modulefiles.h"

#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include <lauxlib.h>
#include <lua.h>

#include "jx/common/regularfile.h"

namespace jx {

namespace {

/* The chunk of a script file as Lua's loadfile reads one: a first line
   that begins with "#" is left out but for its line end, so that lines
   count as in the file; when a precompiled chunk follows it, the chunk
   starts at the file's first signature byte. */
int loadChunk(lua_State* L, const std::string& bytes, const std::string& file) {
  std::size_t from = 0;
  if (!bytes.empty() && bytes[0] == '#') {
    from = bytes.find('\n');
    if (from == std::string::npos) from = bytes.size();
    if (from + 1 < bytes.size() && bytes[from + 1] == LUA_SIGNATURE[0]) from = bytes.find(LUA_SIGNATURE[0]);
  }
  const std::string name = "@" + file;
  return luaL_loadbuffer(L, bytes.data() + from, bytes.size() - from, name.c_str());
}

/* Loads the chunk of the file opened: 0 with the chunk on the stack, or
   Lua's status with its message there; or LUA_ERRFILE with nothing pushed
   and why the file was not read in why (in verb, "open" or "read", as Lua
   words it: a folder opens, and its read fails). */
int loadOpened(lua_State* L, RegularFile& opened, const std::string& file, std::string* why, const char** verb) {
  std::string bytes;
  if (opened.isOpen() && opened.readAll(bytes, std::numeric_limits<std::size_t>::max()))
    return loadChunk(L, bytes, file);
  *verb = opened.isOpen() || opened.error() == EISDIR ? "read" : "open";
  *why = opened.why();
  return LUA_ERRFILE;
}

/* Looks for the module on the path and leaves on the stack its chunk, the
   places tried (as Lua lists them), or why it could not be loaded; true
   for the last. Lua's errors jump past C++ destructors: everything of C++
   is gone before the caller raises one. */
bool findModuleFile(lua_State* L, const char* module, const std::string& places) {
  const std::string name = luaL_gsub(L, module, ".", "/");
  lua_pop(L, 1);
  std::string tried;
  for (std::size_t at = 0; at <= places.size();) {
    std::size_t end = places.find(';', at);
    if (end == std::string::npos) end = places.size();
    const std::string place = places.substr(at, end - at);
    at = end + 1;
    if (place.empty()) continue;
    std::string file;
    for (std::size_t from = 0;;) {
      const std::size_t mark = place.find('?', from);
      file += place.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
      if (mark == std::string::npos) break;
      file += name;
      from = mark + 1;
    }
    RegularFile opened(file);
    if (!opened.isOpen() && opened.fileKind() != FileKind::NotRegular) {
      tried += "\n\tno file '" + file + "'";
      continue;
    }
    std::string why;
    const char* verb = nullptr;
    const int status = loadOpened(L, opened, file, &why, &verb);
    if (status == 0) return false;
    if (status != LUA_ERRFILE) {
      why = lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    const std::string message = "error loading module '" + std::string(module) + "' from file '" + file + "':\n\t" + why;
    lua_pushlstring(L, message.data(), message.size());
    return true;
  }
  lua_pushlstring(L, tried.data(), tried.size());
  return false;
}

/* As luaL_loadfile: the chunk, or a status with Lua's message ("cannot
   open NAME: why") on the stack. Without a name, the standard input. */
bool pushFileChunk(lua_State* L, const char* name) {
  if (!name) return luaL_loadfile(L, nullptr) == 0;
  std::string why;
  const char* verb = nullptr;
  int status;
  {
    RegularFile opened(name);
    status = loadOpened(L, opened, name, &why, &verb);
  }
  if (status == LUA_ERRFILE) {
    const std::string message = std::string("cannot ") + verb + " " + name + ": " + why;
    lua_pushlstring(L, message.data(), message.size());
  }
  return status == 0;
}

}  // namespace

namespace modulefiles {

int searchModules(lua_State* L) {
  const char* module = luaL_checkstring(L, 1);
  // The package table that require was opened with, whatever a script has
  // made of the global of that name.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "package");
  lua_getfield(L, -1, "path");
  if (!lua_isstring(L, -1)) return luaL_error(L, "'package.path' must be a string");
  const bool failed = findModuleFile(L, module, lua_tostring(L, -1));
  return failed ? lua_error(L) : 1;
}

int loadFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  if (pushFileChunk(L, name)) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int doFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  const int top = lua_gettop(L);
  if (!pushFileChunk(L, name)) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - top;
}

}  // namespace modulefiles
}  // namespace jx
