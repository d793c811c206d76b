#ifndef JX_BINDING_FILE_NAME_ARGUMENT_H
#define JX_BINDING_FILE_NAME_ARGUMENT_H

/* How a script string becomes the name of a file. A Lua string may hold
   NUL bytes, and the system ends a name at the first: "a\0b.obj" would
   open a, after the command had judged the whole string (its format by
   its suffix, say). */

#include <string>

extern "C" {
#include <lua.h>
}

namespace jx {

/* name, when it can name a file; else raises the script error
   "<function>: the file name "a\0b.obj" holds a NUL byte ...", naming the
   function as refuseArgument does. */
const std::string& fileNameArgument(lua_State* L, const std::string& name);

}  // namespace jx

#endif
