#ifndef JX_SCRIPT_SCRIPTFINALISERS_H
#define JX_SCRIPT_SCRIPTFINALISERS_H

/* A script's finalisers, run where the long-call watch (longcallwatch.h)
   reaches them.

   Lua calls a userdata's __gc with hooks off, so a loop there could never
   be asked about; and a script gives its proxies (newproxy) a finaliser by
   many routes: an assignment to the metatable, a second one, rawset,
   debug.setmetatable with a table that holds one or gets one later,
   newproxy(p) sharing p's metatable; any value Lua can call. The io
   library's files share one metatable, which getmetatable hands out as it
   is, and call the close function of their environment (debug.getfenv,
   debug.setfenv) from their own __gc. Wrapping the value as it is stored
   misses all but the first. What they share is the moment Lua calls it:
   it reads __gc from the object's metatable then.

   So every proxy and every file (iofiles.h) carries a sentinel, a userdata
   of the host's made right after it and kept alive by it alone (in the
   object's environment table, which is the sentinel's too): the two die in
   the same collection, and Lua finalises the newer first. The sentinel's
   finaliser gives the object, if its metatable holds a __gc now, the
   host's dying metatable for a moment; that one's __gc, next, puts the
   object's metatable back and calls what its __gc holds then: inside a
   watched call in a coroutine, which the watch's hook reaches and a stop
   ends, elsewhere as Lua would. A file whose __gc is still the io
   library's, with one of the io library's close functions, is left to Lua
   bit for bit: nothing of a script's can run in it. The script's
   metatable is the one Lua uses all along, so it answers as Lua's (what it
   stores, what it reads back, that it has no metatable). Between the two
   finalisers, which a full collection and the close run one after the
   other, only a weak table can still reach the object.

   A coroutine that ran a finaliser to its end runs the next (one is made
   when the state opens, before any close bounds its heap); a finaliser's
   error or yield ends in it as in Lua, and leaves it fit for the next.
   What the coroutine must change a finaliser sees: coroutine.running()
   gives it, and below the finaliser's level is the coroutine's first
   function, not the code the collection interrupted; the host's own
   tables are off the stack of the thread it interrupted.

   The other userdata the host makes (luabind's objects and classes, the
   host's records) keep their own metatables and finalisers: debug.
   setmetatable refuses to give one of them a table, and debug.getmetatable
   and debug.getregistry, which would hand out the tables that hold their
   finalisers, refuse by name, as debug.getinfo does the host's finaliser
   functions themselves. luabind's objects call a __finalize member
   from their finaliser, which the host runs as any (objectfinalisers.h). */

struct lua_State;

namespace jx {
namespace scriptfinalisers {

/* Before the functions below take the place of Lua's own (replacedfunctions.h):
   the record they keep, with Lua's list of the metatables newproxy made and
   what the io library finalises its files with. */
void open(lua_State* L);

/* newproxy([boolean or proxy]): Lua's own arguments, results and messages;
   adds the proxy's sentinel. */
int newProxy(lua_State* L);

/* debug.setmetatable(object, table or nil): Lua's own; a proxy keeps its
   sentinel; a table for a userdata newproxy did not make is refused, and
   so is the files' metatable for a proxy. */
int setMetatable(lua_State* L);

/* debug.getmetatable(object): Lua's own for proxies, files and every
   value that is not a userdata; refused for a userdata the host made. */
int getMetatable(lua_State* L);

/* debug.getfenv(object), debug.setfenv(object, table): Lua's own; for a
   proxy or a file, the environment a script gave it (until then Lua's:
   newproxy's globals, the io library's table of a file's kind), while its
   sentinel stays where it is. */
int getFenv(lua_State* L);
int setFenv(lua_State* L);

/* debug.getregistry(): refused. */
int getRegistry(lua_State* L);

/* debug.getinfo([thread,] function or level [, what]): Lua's own; refused
   where it would hand out a finaliser of the host's, the function of a
   frame below a script's finaliser: called by a script with an object
   between its two finalisers, it would put the object's metatable back
   early, and Lua would then call the object's __gc itself. Refused too
   for a metamethod of the host's objects, the function of a frame below
   a script's method (a class's __init, its operators), which trusts
   what it is called with as the metatable that holds it does (called
   with another value, it would read memory that is no object). */
int getInfo(lua_State* L);

/* The host's finaliser at index i is one getInfo does not hand out. */
void hideFinaliser(lua_State* L, int i);

/* Nor is any native function of the metatable at index table, one of the
   host's objects' whose metamethods trust their callers (in a state
   whose functions open has not replaced, nothing is done). */
void hideMetamethods(lua_State* L, int table);

/* For the io library's functions (iofiles.h): the userdata at index i, if
   a file without a sentinel (one just made), gets its sentinel. Until it
   has one it carries a metatable of the host's whose __gc closes it, so a
   memory error on the way leaves no file a script's finaliser could run
   on. */
void watchFile(lua_State* L, int i);

/* Calls the function at index function with the value at index object, as
   a finaliser of the host's calls a script's: inside a watched call in a
   coroutine, elsewhere as Lua calls it. Returns 0, or 1 with the error on
   top, or raises it (a stop's is dropped: the call it stops ends at its
   next instruction, while the state closes the finaliser alone). The
   caller's frame must hold nothing a script may not reach: the script's
   code can read it (debug.getlocal) while it runs. */
enum Errors { RETURN_ERRORS, RAISE_ERRORS };
int runFinaliser(lua_State* L, int function, int object, Errors errors);

}  // namespace scriptfinalisers
}  // namespace jx

#endif
