#ifndef JX_SCRIPT_FINALISERRECORD_H
#define JX_SCRIPT_FINALISERRECORD_H

/* The record a state keeps for its scripts' finalisers (scriptfinalisers.h),
   the files' sentinels (filesentinels.h) and the debug library's guards
   (debugguard.h): one table in the registry, each unit filling its own
   fields when it opens, and the rules the three read it by. */

struct lua_State;

namespace jx {
namespace finaliserrecord {

// The record's fields.
enum Field {
  SENTINEL_META = 1,  // the sentinels' metatable, __gc: sentinelFinalise; holds DYING_META, FILE_GC, FILE_CLOSERS
  DYING_META,         // an object's metatable between its two finalisers, __gc: finaliseDying
  PROXY_METATABLES,   // Lua's own: the metatables newproxy(true) made, weak keys
  RUN,                // the first function on the coroutine of every finaliser
  IDLE,               // a coroutine that ran a finaliser to its end, or nil
  FILE_META,          // the io library's metatable of files
  FILE_GC,            // the io library's __gc of files
  FILE_CLOSERS,       // the io library's close functions as keys, and each by the table it is kept in
  UNWATCHED_META,     // a file's until it has its sentinel, __gc: closes it
  FILE_ENV_META,      // the metatable of every file's own environment: its __close is the files' own
  HIDDEN,             // what debug.getinfo does not hand out as keys, each by why
  kRecordFields = HIDDEN
};

/* A proxy's or a file's environment table, its sentinel's too: these
   slots; a file's has a metatable that gives "__close", which the io
   library calls. */
enum EnvSlot {
  ENV_OBJECT = 1,  // the proxy or file, for its sentinel
  ENV_SENTINEL,    // kept alive by the object alone
  ENV_SCRIPTS,     // what debug.setfenv gave it; nil: Lua's default (a file: the io library's table)
  ENV_METATABLE,   // the object's own metatable between its two finalisers
  kEnvSlots = ENV_METATABLE
};

/* Makes the state's record, with its fields nil, and pushes it; returns
   its index. */
int create(lua_State* L);

// Whether the state has its record (its functions were replaced).
bool exists(lua_State* L);

/* Pushes the record, made before any function that reads it runs, and
   returns its index. */
int push(lua_State* L);

// Pushes the record's field.
void pushField(lua_State* L, Field field);

// Whether the metatable of the value at i is the record's field.
bool hasMetatable(lua_State* L, int i, Field field);

/* When the value at i (> 0) is a proxy or a file with its sentinel,
   pushes its environment table and returns true; otherwise pushes
   nothing. */
bool pushOwnerEnv(lua_State* L, int i);

/* The object at index object gets its sentinel, newer than it, sharing
   the environment table env (its slots set but the sentinel's); record
   is the record's index. */
void attachSentinel(lua_State* L, int object, int env, int record);

// Pushes a new metatable whose __gc is gc and that getmetatable hides.
void pushHostMetatable(lua_State* L, int (*gc)(lua_State*));

}  // namespace finaliserrecord
}  // namespace jx

#endif
