#ifndef JX_SCRIPT_DEBUGGUARD_H
#define JX_SCRIPT_DEBUGGUARD_H

/* The debug library's functions that reach the metatables, environments
   and functions the sentinels (scriptfinalisers.h) keep, written anew so
   that a proxy and a file answer as Lua's would while their sentinels stay
   where they are. The other userdata the host makes (luabind's objects and
   classes, the host's records) keep their own metatables and finalisers:
   debug.setmetatable refuses to give one of them a table, and debug.
   getmetatable and debug.getregistry, which would hand out the tables that
   hold their finalisers, refuse by name, as debug.getinfo does the host's
   finaliser functions themselves. They take the place of Lua's in a
   universe's state (replacedfunctions.h). */

struct lua_State;

namespace jx {
namespace debugguard {

/* After scriptfinalisers::open and filesentinels::open, before the
   functions below take the place of Lua's: withholds the finalisers of the
   metatables the record holds. */
void open(lua_State* L);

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

}  // namespace debugguard
}  // namespace jx

#endif
