#ifndef JX_SCRIPT_MODULEFILES_H
#define JX_SCRIPT_MODULEFILES_H

struct lua_State;

namespace jx {

/* How a script's chunks are found and read from files: require's searcher
   of script modules on package.path (the second of package.loaders),
   loadfile and dofile, each put in the place of Lua's own. They find and
   load what Lua's do, with the same chunk names, results and messages, but
   open each file by the core's rule for regular files: Lua's open every
   name with fopen, which waits for a writer for ever when another program
   has put a named pipe there, and no watch reaches a call that waits in the
   system. A pipe, a device or a folder at the name is refused at once,
   naming it. loadfile and dofile without a name read the standard input,
   as Lua's do. */
void installScriptLoaders(lua_State* L);

}  // namespace jx

#endif
