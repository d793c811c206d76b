#ifndef JX_SCRIPT_CLOSING_H
#define JX_SCRIPT_CLOSING_H

/* Closing a universe's Lua state while scripts' finalizers still run.

   Lua 5.1's lua_close takes every userdata with a __gc for finalization at
   once, newest first, luabind's own records (class records, function
   objects, its registries) among them, and runs them one after the other.
   A script's finalizer run then may still make and use script objects, so
   those records must outlive every script finalizer:

   - their finalizers wait while the state closes; the state's oldest
     userdata, made before any other, is finalized last of all and runs
     them then;
   - nothing may run the collector before that, as a cycle would finalize
     everything still waiting at once, the last finalizer among it: a
     script's requests (collectgarbage, a copy of it, the native memory
     account) do nothing while closing, and the heap may grow by at most
     half its size, short of the growth at which Lua's own pacing would
     step the collector inside a finalizer (it lets a finalizer double the
     heap first). A finalizer that asks for more fails with Lua's "not
     enough memory" (jx/binding/lua_heap.h);
   - nothing on the way to lua_close allocates, as Lua would panic where
     memory is refused outside a protected call: what the close needs is
     made by open and guard, so a universe whose heap is full closes as
     any other. A script object whose finalizer fails (memory refused, or
     its own __finalize's error) still has its native object destroyed.

   The last finalizer then lets go of the scripts' globals and loaded
   modules and collects, so that what finalizers made while closing is
   finalized too and releases its native memory, and only then destroys
   luabind's records. */

struct lua_State;

namespace jx {
namespace closing {

/* First thing on a new state, before any other userdata exists (before
   luaL_openlibs): the finalizer that runs last when close closes it, and
   the slots close sets. */
void open(lua_State* L);

/* Once the libraries and the script interface are registered: makes
   luabind's records wait for the last finalizer when the state is closed
   by close. */
void guard(lua_State* L);

/* collectgarbage([opt [, arg]]), in the place of Lua's
   (replacedfunctions.h): as Lua's base library has it, save that what
   would run the collector does nothing while the state closes: it returns
   what it returns when there is nothing to do. */
int collectGarbage(lua_State* L);

/* Closes L (lua_close) with scripts' finalizers running safely; L's heap
   is bounded from here on. Allocates nothing before lua_close. */
void close(lua_State* L);

/* Whether L, or the state of the thread L, is inside close. */
bool isClosing(lua_State* L);

/* lua_newthread(L), never refused by the bound while the state closes:
   the coroutine a script's finaliser runs in (scriptfinalisers.h) is the
   watch's own, and a finaliser that found the heap at its bound still
   gets it. */
lua_State* newThread(lua_State* L);

}  // namespace closing
}  // namespace jx

#endif
