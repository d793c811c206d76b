#ifndef JX_SCRIPT_IOFILES_H
#define JX_SCRIPT_IOFILES_H

/* The io library's functions that hand out a new file, written anew so
   that every file carries a sentinel (filesentinels.h) and its __gc,
   whatever a script put in the files' metatable or environment, runs
   where the long-call watch reaches it. Each calls Lua's own in its own
   frame (callLuasOwn: arguments, results, messages, levels and
   environment are Lua's) and gives the file it made its sentinel; they
   take the place of Lua's in a universe's state (replacedfunctions.h). */

struct lua_State;

namespace jx {
namespace iofiles {

/* After filesentinels::open, before the functions below take the place
   of Lua's: gives the standard files their sentinels. */
void open(lua_State* L);

// io.open, io.lines, io.popen, io.tmpfile, io.input, io.output
int ioOpen(lua_State* L);
int ioLines(lua_State* L);
int ioPopen(lua_State* L);
int ioTmpfile(lua_State* L);
int ioInput(lua_State* L);
int ioOutput(lua_State* L);

}  // namespace iofiles
}  // namespace jx

#endif
