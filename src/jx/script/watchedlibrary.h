#ifndef JX_SCRIPT_WATCHEDLIBRARY_H
#define JX_SCRIPT_WATCHEDLIBRARY_H

/* Lua's own functions by which a script would run code where the
   long-call watch (longcallwatch.h) cannot see it, or take the hook slot
   the watch needs, written anew to answer as Lua's do and keep the watch:
   coroutine.resume and coroutine.wrap, debug.sethook and debug.gethook.
   They take the place of Lua's in a universe's state (replacedfunctions.h);
   each says below what it adds to Lua's own and what it keeps. */

struct lua_State;

namespace jx {

/* lua_resume of co with the narg values on top of L as its arguments
   (moved to co), with the watch following the call into co while it runs.
   Lua's status. */
int watchedResume(lua_State* L, lua_State* co, int narg);

namespace watched {

/* coroutine.resume: Lua's own arguments, results and messages; adds that
   the watch's timer hooks the coroutine while it runs, and a stopping
   call's hook is on it from its first instruction. */
int resume(lua_State* L);

/* coroutine.wrap: Lua's own (its function raises the coroutine's error
   with where it was called); resumes as coroutine.resume does. */
int wrap(lua_State* L);

/* debug.sethook([thread,] hook, mask [, count]): Lua's own arguments,
   errors and events; adds that the hook is the thread's own beside the
   watch's (scripthooks.h), so the watch never drops it, and a stopping
   call's hook stays on. */
int setHook(lua_State* L);

/* debug.gethook([thread]): Lua's own answers (function, mask, count);
   adds that they are the thread's own hook's even while the watch's is
   in the slot. */
int getHook(lua_State* L);

}  // namespace watched
}  // namespace jx

#endif
