#ifndef JX_SCRIPT_WATCHEDLIBRARY_H
#define JX_SCRIPT_WATCHEDLIBRARY_H

/* Lua's own functions by which a script would run code where the
   long-call watch (longcallwatch.h) cannot see it, or take the hook slot
   the watch needs, replaced in a state's libraries by functions that
   answer as Lua's do and keep the watch: coroutine.resume and
   coroutine.wrap, xpcall, debug.sethook and debug.gethook, and newproxy
   (the __gc of its proxies). Each says below what it adds to Lua's own
   and what it keeps. */

struct lua_State;

namespace jx {

/* In L's libraries, in place of Lua's own. */
void replaceWatchedFunctions(lua_State* L);

}  // namespace jx

#endif
