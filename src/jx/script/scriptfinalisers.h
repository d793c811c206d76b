#ifndef JX_SCRIPT_SCRIPTFINALISERS_H
#define JX_SCRIPT_SCRIPTFINALISERS_H

/* A script's finalisers, run where the long-call watch (longcallwatch.h)
   reaches them.

   Lua calls a userdata's __gc with hooks off, so a loop there could never
   be asked about; and a script gives its proxies (newproxy) a finaliser by
   many routes: an assignment to the metatable, a second one, rawset,
   debug.setmetatable with a table that holds one or gets one later,
   newproxy(p) sharing p's metatable; any value Lua can call. Wrapping the
   value as it is stored misses all but the first. What they share is the
   moment Lua calls it: it reads __gc from the proxy's metatable then.

   So every proxy carries a sentinel, a userdata of the host's made right
   after it and kept alive by it alone (in the proxy's environment table,
   which is the sentinel's too): the two die in the same collection, and
   Lua finalises the newer first. The sentinel's finaliser gives the proxy,
   if its metatable holds a __gc, the host's dying metatable for a moment;
   that one's __gc, next, puts the proxy's metatable back and calls what
   its __gc holds then: inside a watched call in a coroutine, which the
   watch's hook reaches and a stop ends, elsewhere as Lua would. The
   script's metatable is the one Lua uses all along, so it answers as Lua's
   (what it stores, what it reads back, that it has no metatable). Between
   the two finalisers, which a full collection and the close run one after
   the other, only a weak table can still reach the proxy.

   A coroutine that ran a finaliser to its end runs the next (one is made
   when the state opens, before any close bounds its heap); a finaliser's
   error or yield ends in it as in Lua, and leaves it fit for the next.
   What the coroutine must change a finaliser sees: coroutine.running()
   gives it, and below the finaliser's level is the coroutine's first
   function, not the code the collection interrupted.

   The userdata the host makes (luabind's objects, files) keep their own
   metatables and finalisers, untouched and unslowed: debug.setmetatable
   refuses to give one of them a table, since the finaliser it could hold
   would run unwatched. */

struct lua_State;

namespace jx {
namespace scriptfinalisers {

/* Before the functions below take the place of Lua's own (replacedfunctions.h):
   the record they keep, with Lua's list of the metatables newproxy made. */
void open(lua_State* L);

/* newproxy([boolean or proxy]): Lua's own arguments, results and messages;
   adds the proxy's sentinel. */
int newProxy(lua_State* L);

/* debug.setmetatable(object, table or nil): Lua's own; a proxy keeps its
   sentinel; a table for a userdata newproxy did not make is refused. */
int setMetatable(lua_State* L);

/* debug.getfenv(object), debug.setfenv(object, table): Lua's own; for a
   proxy, the environment a script gave it (Lua's default until then),
   while its sentinel stays where it is. */
int getFenv(lua_State* L);
int setFenv(lua_State* L);

}  // namespace scriptfinalisers
}  // namespace jx

#endif
