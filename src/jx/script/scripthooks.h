#ifndef JX_SCRIPT_SCRIPTHOOKS_H
#define JX_SCRIPT_SCRIPTHOOKS_H

/* A script's own debug hooks, one a thread, kept apart from the Lua
   thread's hook slot. debug.sethook and the watch's hook share that one
   slot: were the script's hook kept only there, the watch would drop it
   each time it needs the slot (past a call's patience, to stop a call, to
   pay the collector). So debug.sethook records the script's function, mask
   and count here, the slot holds the watch's hook whenever either needs
   it, and the watch's hook gives each event the script asked for to the
   script's function, as Lua's own debug library would have. */

struct lua_Debug;
struct lua_State;

namespace jx {
namespace scripthooks {

/* A thread's own hook as Lua's masks (LUA_MASKCALL ...) and count; mask 0
   when it has none. */
struct Setting {
  int mask = 0;
  int count = 0;
};

/* Makes the record, once for a state, before any script runs. */
void open(lua_State* L);

/* Records the function at stack index func of L, with mask and count, as
   the own hook of the thread at stack index thread (0: L itself); a nil
   function takes it off. */
void set(lua_State* L, int thread, int func, int mask, int count);

/* Thread T's own hook. */
Setting setting(lua_State* T);

/* Whether a script recorded a hook of T's own (also one with no events,
   which debug.gethook still answers with). */
bool has(lua_State* T);

/* Pushes debug.gethook's three answers for the thread at stack index
   thread of L (0: L itself): its function or nil, its mask as letters, its
   count. Returns 3. */
int push(lua_State* L, int thread);

/* Gives the event ar to T's own function if T's hook asks for it, with
   Lua's arguments (the event's name, and the line of a line event). A
   count event stands for as many instructions as T's hook slot counts
   now: T's own comes every count instructions whatever the slot counts.
   The function may raise an error: nothing of the caller's may need
   unwinding. */
void forward(lua_State* T, lua_Debug* ar);

}  // namespace scripthooks
}  // namespace jx

#endif
