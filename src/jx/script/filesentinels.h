#ifndef JX_SCRIPT_FILESENTINELS_H
#define JX_SCRIPT_FILESENTINELS_H

/* The io library's files carry a sentinel as proxies do
   (scriptfinalisers.h). They share one metatable, which getmetatable
   hands out as it is, and call the close function of their environment
   (debug.getfenv, debug.setfenv) from their own __gc: every file's
   environment is a table of the host's, whose __close calls the close
   function of the environment Lua gave the file, or a script since. A file
   whose __gc is still the io library's, with one of the io library's close
   functions, is left to Lua bit for bit: nothing of a script's can run in
   it. */

struct lua_State;

namespace jx {
namespace filesentinels {

/* After scriptfinalisers::open, before the io library's functions are
   replaced: the record keeps the io library's metatable of files, its
   __gc and its close functions (nil without the io library). */
void open(lua_State* L);

/* For the io library's functions (iofiles.h): the userdata at index i, if
   a file without a sentinel (one just made), gets its sentinel. Until it
   has one it carries a metatable of the host's whose __gc closes it, so a
   memory error on the way leaves no file a script's finaliser could run
   on. */
void watchFile(lua_State* L, int i);

/* Whether a __gc at index gc of the owner with environment env is one Lua
   runs as it is: the io library's with one of its own close functions,
   where nothing of a script's can run. A raw look, which runs nothing;
   sentinelMeta is the sentinels' metatable, which holds what it needs. */
bool luasOwn(lua_State* L, int sentinelMeta, int env, int gc);

}  // namespace filesentinels
}  // namespace jx

#endif
