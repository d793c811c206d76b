#ifndef JX_SCRIPT_MODULEFILES_H
#define JX_SCRIPT_MODULEFILES_H

struct lua_State;

namespace jx {

/* Puts a searcher of its own in the place of Lua's searcher of script
   modules on package.path (the second of package.loaders). It looks for a
   module where Lua's does, in the same order, and loads it with the same
   chunk name and messages, but opens each file by the core's rule for
   regular files: Lua's own opens every candidate with fopen, which waits
   for a writer for ever when another program has put a named pipe there,
   and no watch reaches a call that waits in the system. A pipe, a device
   or a folder where a module would be is refused at once, naming it. */
void installModuleSearcher(lua_State* L);

}  // namespace jx

#endif
