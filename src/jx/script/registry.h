#ifndef JX_SCRIPT_REGISTRY_H
#define JX_SCRIPT_REGISTRY_H

/* The script host's records of a Lua state (its watch, its native memory
   account, what closing it keeps) live in the state's registry, each under
   the address of a variable of the unit that owns it: a key no script can
   name. One home for reading and writing them. */

struct lua_State;

namespace jx {

/* The userdata, light or full, kept under key in L's registry; null when
   there is none. Neither allocates nor runs a metamethod. */
void* registryPointer(lua_State* L, const void* key);

/* Keeps the value on top of L's stack under key, popping it. Allocates
   nothing when key holds a value already. */
void setRegistryValue(lua_State* L, const void* key);

/* Index i of L's stack as one that stays put while values are pushed (the
   records' functions take them relative to the top); a pseudo-index (the
   registry, the globals, an upvalue) as it is. */
int absIndex(lua_State* L, int i);

}  // namespace jx

#endif
