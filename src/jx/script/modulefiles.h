#ifndef JX_SCRIPT_MODULEFILES_H
#define JX_SCRIPT_MODULEFILES_H

struct lua_State;

namespace jx {

/* How a script's chunks are found and read from files: require's searcher
   of script modules on package.path (the second of package.loaders),
   loadfile and dofile, each put in the place of Lua's own
   (replacedfunctions.h). They find and load what Lua's do, with the same
   chunk names, results and messages, but open each file by the core's rule
   for regular files: Lua's open every name with fopen, which waits for a
   writer for ever when another program has put a named pipe there, and no
   watch reaches a call that waits in the system. A pipe, a device or a
   folder at the name is refused at once, naming it. loadfile and dofile
   without a name read the standard input, as Lua's do. */
namespace modulefiles {

/* package.loaders[2](name): the chunk of the module's file on
   package.path, the places tried, or raises why the file found could not
   be loaded. */
int searchModules(lua_State* L);

// loadfile([name]): the chunk, or nil and the message.
int loadFile(lua_State* L);

// dofile([name]): what the chunk returns; a chunk that cannot be loaded
// raises its message.
int doFile(lua_State* L);

}  // namespace modulefiles
}  // namespace jx

#endif
