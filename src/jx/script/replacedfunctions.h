#ifndef JX_SCRIPT_REPLACEDFUNCTIONS_H
#define JX_SCRIPT_REPLACEDFUNCTIONS_H

/* Every function of Lua's libraries that a universe's state holds in place
   of Lua's own, in one table: where it stands, the function that takes its
   place, and what it adds. The functions are written in their units; each
   answers as Lua's own does (arguments, results, messages, levels) but for
   what the table says it adds, and has the environment of Lua's own. Nothing else of Lua's libraries differs
   from a plain Lua state's. */

#include <cstddef>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace jx {

struct ReplacedFunction {
  /* "name" for a global, "library.name" for a library's field,
     "library.name[i]" for an entry of a library's list. */
  const char* where;
  lua_CFunction function;
  const char* adds;
};

extern const ReplacedFunction kReplacedFunctions[];
extern const std::size_t kReplacedFunctionCount;

/* In L, once Lua's libraries are open and before any script runs: each
   function of the table in its place, with the records they keep. */
void replaceLuasFunctions(lua_State* L);

/* Lua's own function whose place replacement (a row's function) took,
   called in this frame with its arguments as they came: a function of
   Lua's libraries reads them by position, counts levels from its frame and
   names itself in its messages as the script called this one. An error
   where L has none. */
int callLuasOwn(lua_State* L, lua_CFunction replacement);

/* Pushes the table or list that holds a row's function, and the key of
   its place there (a string, or the index); false, with nothing pushed,
   when L has no such library. */
bool pushPlace(lua_State* L, const ReplacedFunction& row);

}  // namespace jx

#endif
