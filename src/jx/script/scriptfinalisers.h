#ifndef JX_SCRIPT_SCRIPTFINALISERS_H
#define JX_SCRIPT_SCRIPTFINALISERS_H

/* A script's finalisers, run where the long-call watch (longcallwatch.h)
   reaches them.

   Lua calls a userdata's __gc with hooks off, so a loop there could never
   be asked about; and a script gives its proxies (newproxy) a finaliser by
   many routes: an assignment to the metatable, a second one, rawset,
   debug.setmetatable with a table that holds one or gets one later,
   newproxy(p) sharing p's metatable; any value Lua can call. The io
   library's files take theirs from one shared metatable and their
   environment (filesentinels.h). Wrapping the value as it is stored
   misses all but the first. What they share is the moment Lua calls it:
   it reads __gc from the object's metatable then.

   So every proxy and every file (filesentinels.h) carries a sentinel, a
   userdata of the host's made right after it and kept alive by it alone (in the
   object's environment table, which is the sentinel's too): the two die in
   the same collection, and Lua finalises the newer first. The sentinel's
   finaliser gives the object, if its metatable holds a __gc now, the
   host's dying metatable for a moment; that one's __gc, next, puts the
   object's metatable back and calls what its __gc holds then: inside a
   watched call in a coroutine, which the watch's hook reaches and a stop
   ends, elsewhere as Lua would. A file whose __gc is still the io
   library's is left to Lua (filesentinels::luasOwn). The script's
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

   The debug library's functions that would reach past a sentinel answer
   as Lua's do (debugguard.h). luabind's objects call a __finalize member
   from their finaliser, which the host runs as any (objectfinalisers.h). */

struct lua_State;

namespace jx {
namespace scriptfinalisers {

/* Before the functions below take the place of Lua's own (replacedfunctions.h):
   the record they keep (finaliserrecord.h), with Lua's list of the
   metatables newproxy made. */
void open(lua_State* L);

/* newproxy([boolean or proxy]): Lua's own arguments, results and messages;
   adds the proxy's sentinel. */
int newProxy(lua_State* L);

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
