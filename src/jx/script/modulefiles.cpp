#include "jx/script/modulefiles.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <lauxlib.h>
#include <lua.h>

#include "jx/common/regularfile.h"

namespace jx {

namespace {

/* Lua raises its errors by longjmp, past the destructors of what a frame
   holds (a string, a file's descriptor): a push refused by a full heap
   would leave them allocated. So no C++ object lives across a call that
   may raise. Files are opened and read, and their chunks loaded (which
   returns its errors), in loadAt, whose frame calls nothing else of Lua's;
   the names tried and the messages are made on Lua's stack, as Lua's own
   searchers make theirs. */

// What became of loading a file: plain values, nothing to destroy.
struct Loaded {
  // 0: the chunk is pushed; LUA_ERRFILE: nothing is, the file was not
  // read; else Lua's status, with its message pushed.
  int status;
  // Nothing loadable stands at the name (LUA_ERRFILE): missing, or it
  // cannot be looked at; a searcher goes on to the next place.
  bool absent;
  // For LUA_ERRFILE: "open" or "read", as Lua words it (a folder opens,
  // and its read fails), and why in words (the system's text of an error,
  // or what the file is: short).
  const char* verb;
  char why[160];
};

/* The chunk of a script file as Lua's loadfile reads one: a first line
   that begins with "#" is left out but for its line end, so that lines
   count as in the file; when a precompiled chunk follows it, the chunk
   starts at the file's first signature byte. */
int loadChunk(lua_State* L, const std::string& bytes, const char* file) {
  std::size_t from = 0;
  if (!bytes.empty() && bytes[0] == '#') {
    from = bytes.find('\n');
    if (from == std::string::npos) from = bytes.size();
    if (from + 1 < bytes.size() && bytes[from + 1] == LUA_SIGNATURE[0]) from = bytes.find(LUA_SIGNATURE[0]);
  }
  const std::string name = std::string("@") + file;
  return luaL_loadbuffer(L, bytes.data() + from, bytes.size() - from, name.c_str());
}

/* Opens the file by the core's rule for regular files and loads its
   chunk. */
Loaded loadAt(lua_State* L, const char* file) {
  Loaded loaded = {LUA_ERRFILE, false, "open", ""};
  RegularFile opened(file);
  std::string bytes;
  if (opened.isOpen() && opened.readAll(bytes, std::numeric_limits<std::size_t>::max())) {
    loaded.status = loadChunk(L, bytes, file);
    return loaded;
  }
  loaded.absent = !opened.isOpen() && opened.fileKind() != FileKind::NotRegular;
  if (opened.isOpen() || opened.error() == EISDIR) loaded.verb = "read";
  std::snprintf(loaded.why, sizeof loaded.why, "%s", opened.why().c_str());
  return loaded;
}

/* Looks for the module on the path places and leaves on the stack its
   chunk, the places tried (as Lua lists them), or why it could not be
   loaded; true for the last. */
bool findModuleFile(lua_State* L, const char* module, const char* places) {
  const char* name = luaL_gsub(L, module, ".", "/");
  lua_pushliteral(L, "");
  for (const char* at = places;; ++at) {
    const char* end = std::strchr(at, ';');
    const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
    if (length > 0) {
      lua_pushlstring(L, at, length);
      const char* file = luaL_gsub(L, lua_tostring(L, -1), "?", name);
      lua_remove(L, -2);
      const Loaded loaded = loadAt(L, file);
      if (loaded.status == 0) return false;
      if (!loaded.absent) {
        if (loaded.status == LUA_ERRFILE) lua_pushstring(L, loaded.why);
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", module, file, lua_tostring(L, -1));
        return true;
      }
      lua_pushfstring(L, "\n\tno file '%s'", file);
      lua_remove(L, -2);
      lua_concat(L, 2);
    }
    if (!end) return false;
    at = end;
  }
}

/* As luaL_loadfile: the chunk, or a status with Lua's message ("cannot
   open NAME: why") on the stack. Without a name, the standard input. */
bool pushFileChunk(lua_State* L, const char* name) {
  if (!name) return luaL_loadfile(L, nullptr) == 0;
  const Loaded loaded = loadAt(L, name);
  if (loaded.status == LUA_ERRFILE) lua_pushfstring(L, "cannot %s %s: %s", loaded.verb, name, loaded.why);
  return loaded.status == 0;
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
