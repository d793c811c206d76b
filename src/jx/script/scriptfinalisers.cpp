#include "jx/script/scriptfinalisers.h"

#include <initializer_list>

#include <lua.hpp>

#include "jx/script/closing.h"
#include "jx/script/longcallwatch.h"
#include "jx/script/registry.h"
#include "jx/script/scripthooks.h"
#include "jx/script/watchedlibrary.h"

namespace jx {
namespace scriptfinalisers {

namespace {

// The registry key of a state's record: a table of these fields.
char recordKey;
enum {
  SENTINEL_META = 1,  // the sentinels' metatable, __gc: sentinelFinalise; holds DYING_META, FILE_GC, FILE_CLOSERS
  DYING_META,         // an object's metatable between its two finalisers, __gc: finaliseDying
  PROXY_METATABLES,   // Lua's own: the metatables newproxy(true) made, weak keys
  RUN,                // runInCoroutine, first on the coroutine of every finaliser
  IDLE,               // a coroutine that ran a finaliser to its end, or nil
  FILE_META,          // the io library's metatable of files
  FILE_GC,            // the io library's __gc of files
  FILE_CLOSERS,       // the io library's close functions as keys, and each by the table it is kept in
  UNWATCHED_META,     // a file's until it has its sentinel, __gc: closeUnwatched
  FILE_ENV_META,      // the metatable of every file's own environment: its __close is closeFile
  HIDDEN,             // what debug.getinfo does not hand out as keys, each by its Withheld
  LUAS_GETINFO,       // Lua's own debug.getinfo
  kRecordFields = LUAS_GETINFO
};

/* A proxy's or a file's environment table, its sentinel's too: these
   slots; a file's has a metatable that gives "__close", which the io
   library calls. */
enum {
  ENV_OBJECT = 1,  // the proxy or file, for its sentinel
  ENV_SENTINEL,    // kept alive by the object alone
  ENV_SCRIPTS,     // what debug.setfenv gave it; nil: Lua's default (a file: the io library's table)
  ENV_METATABLE,   // the object's own metatable between its two finalisers
  kEnvSlots = ENV_METATABLE
};

// Why debug.getinfo does not hand out a function, by the number HIDDEN keeps.
enum Withheld { A_FINALISER = 1, A_METAMETHOD };
const char* const kWithheld[] = {
    nullptr,
    "a finaliser of the host's is not handed out (called by a script, it would let a finaliser run unwatched)",
    "a metamethod of the host's objects is not handed out (it takes its arguments for the objects it was made for, "
    "unchecked)",
};

/* The upvalues of the sentinels' and the dying metatable's finalisers:
   their own metatable, and the name they look up, made once (Lua would
   otherwise look the string up anew for every object collected). */
const int kOwnMetatable = lua_upvalueindex(1);
const int kGcName = lua_upvalueindex(2);

const char* const kMadeByHost =
    "a userdata that newproxy did not make keeps its own metatable (a finaliser set there would run unwatched)";

/* Pushes the record, made before any function of this unit runs, and
   returns its index. */
int pushRecord(lua_State* L) {
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) luaL_error(L, "the script host's record of finalisers is missing");
  return lua_gettop(L);
}

// Pushes the record's field.
void pushField(lua_State* L, int field) {
  pushRecord(L);
  lua_rawgeti(L, -1, field);
  lua_remove(L, -2);
}

// The function at index i (> 0) is not handed out by getInfo, for why.
void withhold(lua_State* L, int i, Withheld why) {
  pushField(L, HIDDEN);
  lua_pushvalue(L, i);
  lua_pushinteger(L, why);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Whether the metatable of the value at i is the record's field.
bool hasMetatable(lua_State* L, int i, int field) {
  if (!lua_getmetatable(L, i)) return false;
  pushField(L, field);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

/* When the value at i (> 0) is a proxy or a file with its sentinel,
   pushes its environment table and returns true; otherwise pushes
   nothing. */
bool pushOwnerEnv(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TUSERDATA) return false;
  lua_getfenv(L, i);
  lua_rawgeti(L, -1, ENV_SENTINEL);
  const bool owner = lua_type(L, -1) == LUA_TUSERDATA && hasMetatable(L, lua_gettop(L), SENTINEL_META);
  lua_pop(L, owner ? 1 : 2);
  return owner;
}

// Whether the owner's environment at env is a file's.
bool isFileEnv(lua_State* L, int env) {
  if (!lua_getmetatable(L, env)) return false;
  pushField(L, FILE_ENV_META);
  const bool file = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return file;
}

/* The object at index object gets its sentinel, newer than it, sharing
   the environment table env (its slots set but the sentinel's). */
void attachSentinel(lua_State* L, int object, int env, int record) {
  lua_newuserdata(L, 0);
  lua_rawgeti(L, record, SENTINEL_META);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, env);
  lua_setfenv(L, -2);
  lua_rawseti(L, env, ENV_SENTINEL);
  lua_pushvalue(L, env);
  lua_setfenv(L, object);
}

/* Whether a __gc at index gc of the owner with environment env is one Lua
   runs as it is: the io library's with one of its own close functions,
   where nothing of a script's can run. A raw look, which runs nothing;
   sentinelMeta is the sentinels' metatable, which holds what it needs. */
bool luasOwn(lua_State* L, int sentinelMeta, int env, int gc) {
  const int top = lua_gettop(L);
  lua_rawgeti(L, sentinelMeta, FILE_GC);
  bool own = lua_rawequal(L, -1, gc) != 0;
  if (own) {
    lua_rawgeti(L, env, ENV_SCRIPTS);
    own = lua_istable(L, -1);
  }
  if (own) {
    lua_rawgeti(L, sentinelMeta, FILE_CLOSERS);
    lua_pushliteral(L, "__close");
    lua_rawget(L, -3);
    lua_rawget(L, -2);
    own = lua_type(L, -1) == LUA_TBOOLEAN;
  }
  lua_settop(L, top);
  return own;
}

/* The sentinel's __gc, called just before its object's own: an object
   whose metatable holds a __gc now (which Lua will call next) that is not
   Lua's own is given the dying metatable until then. An object whose
   metatable holds none keeps it: Lua will not finalise it, and another
   finaliser may still use it. */
int sentinelFinalise(lua_State* L) {
  lua_settop(L, 1);
  lua_pushvalue(L, kOwnMetatable);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 3, ENV_OBJECT);
  if (!lua_getmetatable(L, 4)) return 0;
  lua_pushvalue(L, kGcName);
  lua_rawget(L, 5);
  // The io library's __gc is a C function; most of the scripts' are not.
  if (lua_isnil(L, 6) || (lua_iscfunction(L, 6) && luasOwn(L, 2, 3, 6))) return 0;
  lua_pop(L, 1);
  lua_rawseti(L, 3, ENV_METATABLE);
  lua_rawgeti(L, 2, DYING_META);
  lua_setmetatable(L, 4);
  return 0;
}

/* The first function of a finaliser's coroutine: calls the finaliser
   with the object. Returns nothing, or the finaliser's error: the
   coroutine returns either way and runs the next one. Being a native
   call, it makes a yield in the finaliser fail as Lua's own call of it
   does. */
int runInCoroutine(lua_State* L) { return lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1; }

/* Whether coroutine co can run a finaliser: it has returned, and a script
   has left no hook of its own on it (a finaliser may keep the coroutine it
   runs in and set one). */
bool fit(lua_State* co) {
  lua_Debug ar;
  return lua_status(co) == 0 && lua_gettop(co) == 0 && lua_getstack(co, 0, &ar) == 0 && !scripthooks::has(co);
}

/* Pushes a coroutine for a finaliser: the idle one while it is fit (a
   finaliser run inside it finds it running, so unfit, and makes its
   own), or a new one, made true, to be the idle one once it has run its
   finaliser to the end. */
lua_State* pushCoroutine(lua_State* L, int record, bool* made) {
  lua_rawgeti(L, record, IDLE);
  lua_State* co = lua_tothread(L, -1);
  *made = !co || !fit(co);
  if (!*made) return co;
  lua_pop(L, 1);
  return closing::newThread(L);
}

/* The dying metatable's __gc: the object's own metatable back, and what
   its __gc holds now run as its finaliser. Lua alone calls it, with a
   dying object: no route hands it to a script (the metatable hides
   itself, debug.getinfo withholds the function). */
int finaliseDying(lua_State* L) {
  lua_settop(L, 1);
  lua_getfenv(L, 1);
  lua_rawgeti(L, 2, ENV_METATABLE);
  lua_pushvalue(L, 3);
  lua_setmetatable(L, 1);
  lua_pushnil(L);
  lua_rawseti(L, 2, ENV_METATABLE);
  if (!lua_istable(L, 3)) return 0;
  lua_pushvalue(L, kGcName);
  lua_rawget(L, 3);
  if (lua_isnil(L, 4)) return 0;
  // The object and its finaliser alone on the stack the script may read.
  lua_replace(L, 2);
  lua_settop(L, 2);
  runFinaliser(L, 2, 1, RAISE_ERRORS);
  return 0;
}

/* The __close of a file's own environment, which the io library calls as
   a C function from the file's frame (closing it, or collecting it): the
   close function of the environment Lua gave the file, or a script since,
   looked up and called as the io library would with that one on top.
   What is no C function is refused, where the io library would call it
   through a null pointer. */
int closeFile(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getfenv(L, 1);
  lua_rawgeti(L, -1, ENV_SCRIPTS);
  lua_remove(L, -2);
  lua_getfield(L, -1, "__close");
  const lua_CFunction close = lua_tocfunction(L, -1);
  if (!close) {
    if (lua_isfunction(L, -1)) lua_pushliteral(L, "a Lua function");
    else lua_pushfstring(L, "a %s value", luaL_typename(L, -1));
    return luaL_error(L, "a file's close function (__close in its environment) is %s, where the io library calls a C "
                      "function", lua_tostring(L, -1));
  }
  lua_replace(L, top);
  lua_replace(L, top - 1);
  return close(L);
}

/* The __gc of a file that did not get its sentinel: closed with the close
   function of its kind, and left without a metatable. */
int closeUnwatched(lua_State* L) {
  lua_settop(L, 1);
  if (!hasMetatable(L, 1, UNWATCHED_META)) return 0;
  pushField(L, FILE_META);
  lua_setmetatable(L, 1);
  pushField(L, FILE_CLOSERS);
  lua_getfenv(L, 1);
  lua_rawget(L, 2);
  const lua_CFunction close = lua_tocfunction(L, -1);
  lua_settop(L, 1);
  // The io library's files hold their FILE*, null once closed.
  if (close && *static_cast<void**>(lua_touserdata(L, 1))) close(L);
  lua_settop(L, 1);
  lua_pushnil(L);
  lua_setmetatable(L, 1);
  return 0;
}

// Pushes a new metatable whose __gc is gc and that getmetatable hides.
void pushHostMetatable(lua_State* L, lua_CFunction gc) {
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
}

// The same, gc with the upvalues kOwnMetatable and kGcName.
void pushFinalisingMetatable(lua_State* L, lua_CFunction gc) {
  pushHostMetatable(L, gc);
  lua_pushliteral(L, "__gc");
  lua_pushvalue(L, -2);
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, gc, 2);
  lua_rawset(L, -3);
}

/* The io library's records of its files: its metatable, its __gc, and
   the close function kept in the environment of each kind of file (of
   io.open's, io.popen's, and the standard files'). Fields stay nil
   without it. */
void recordFiles(lua_State* L, int record) {
  luaL_getmetatable(L, LUA_FILEHANDLE);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_getfield(L, -1, "__gc");
  lua_rawseti(L, record, FILE_GC);
  lua_rawseti(L, record, FILE_META);
  lua_newtable(L);
  const int closers = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "io");
  const int io = lua_gettop(L);
  for (const char* kind : {"open", "popen", "stdout"}) {
    if (!lua_istable(L, io)) break;
    lua_getfield(L, io, kind);
    if (!lua_isnil(L, -1)) {
      lua_getfenv(L, -1);
      lua_getfield(L, -1, "__close");
      if (lua_iscfunction(L, -1)) {
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, closers);
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, closers);
      }
    }
    lua_settop(L, io);
  }
  lua_settop(L, closers);
  lua_rawseti(L, record, FILE_CLOSERS);
  pushHostMetatable(L, closeUnwatched);
  lua_rawseti(L, record, UNWATCHED_META);
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, closeFile);
  lua_setfield(L, -2, "__close");
  lua_setfield(L, -2, "__index");
  lua_rawseti(L, record, FILE_ENV_META);
  // What the sentinels look at, on their own metatable.
  lua_rawgeti(L, record, SENTINEL_META);
  for (const int field : {FILE_GC, FILE_CLOSERS}) {
    lua_rawgeti(L, record, field);
    lua_rawseti(L, -2, field);
  }
  lua_pop(L, 1);
}

}  // namespace

void open(lua_State* L) {
  const int top = lua_gettop(L);
  lua_createtable(L, kRecordFields, 0);
  const int record = lua_gettop(L);
  // Neither metatable is handed to a script by getmetatable.
  pushFinalisingMetatable(L, sentinelFinalise);
  lua_rawseti(L, record, SENTINEL_META);
  pushFinalisingMetatable(L, finaliseDying);
  lua_rawseti(L, record, DYING_META);
  lua_rawgeti(L, record, SENTINEL_META);
  lua_rawgeti(L, record, DYING_META);
  lua_rawseti(L, -2, DYING_META);
  lua_pop(L, 1);
  // Lua's newproxy keeps its list as its upvalue; a list of our own where
  // there is none.
  lua_getglobal(L, "newproxy");
  if (!lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 1) || !lua_istable(L, -1)) {
    lua_settop(L, record);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  lua_rawseti(L, record, PROXY_METATABLES);
  lua_settop(L, record);
  lua_pushcfunction(L, runInCoroutine);
  lua_rawseti(L, record, RUN);
  lua_newthread(L);
  lua_rawseti(L, record, IDLE);
  recordFiles(L, record);
  lua_newtable(L);
  for (const int meta : {SENTINEL_META, DYING_META, UNWATCHED_META}) {
    lua_rawgeti(L, record, meta);
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "__gc");
      lua_pushinteger(L, A_FINALISER);
      lua_rawset(L, -4);
    }
    lua_pop(L, 1);
  }
  lua_rawseti(L, record, HIDDEN);
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "getinfo");
    lua_rawseti(L, record, LUAS_GETINFO);
  }
  lua_settop(L, record);
  setRegistryValue(L, &recordKey);
  lua_settop(L, top);
}

int newProxy(lua_State* L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  const int record = pushRecord(L);
  if (lua_toboolean(L, 1)) {
    lua_rawgeti(L, record, PROXY_METATABLES);
    const int valid = lua_gettop(L);
    if (lua_isboolean(L, 1)) {
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_pushboolean(L, 1);
      lua_rawset(L, valid);
    } else {
      bool proxy = false;
      if (lua_getmetatable(L, 1)) {
        lua_rawget(L, valid);
        proxy = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
      }
      luaL_argcheck(L, proxy, 1, "boolean or proxy expected");
      lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    lua_settop(L, record);
  }
  lua_createtable(L, kEnvSlots, 0);
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, ENV_OBJECT);
  attachSentinel(L, 2, lua_gettop(L), record);
  lua_settop(L, 2);
  return 1;
}

void watchFile(lua_State* L, int i) {
  i = i > 0 ? i : lua_gettop(L) + i + 1;
  if (lua_type(L, i) != LUA_TUSERDATA) return;
  const int top = lua_gettop(L);
  const int record = pushRecord(L);
  lua_rawgeti(L, record, FILE_META);
  const int fileMeta = top + 2;
  lua_rawgeti(L, record, FILE_ENV_META);
  const int envMeta = top + 3;
  // Only a file of the io library's metatable not watched yet: one whose
  // environment is ours already has its sentinel.
  lua_getfenv(L, i);
  const bool ownEnv = lua_getmetatable(L, -1) && lua_rawequal(L, -1, envMeta);
  lua_settop(L, envMeta);
  if (ownEnv || !lua_getmetatable(L, i) || !lua_rawequal(L, -1, fileMeta)) {
    lua_settop(L, top);
    return;
  }
  lua_pop(L, 1);
  lua_rawgeti(L, record, UNWATCHED_META);
  lua_setmetatable(L, i);
  lua_createtable(L, kEnvSlots, 0);
  const int env = lua_gettop(L);
  lua_pushvalue(L, envMeta);
  lua_setmetatable(L, env);
  lua_pushvalue(L, i);
  lua_rawseti(L, env, ENV_OBJECT);
  lua_getfenv(L, i);
  lua_rawseti(L, env, ENV_SCRIPTS);
  attachSentinel(L, i, env, record);
  lua_pushvalue(L, fileMeta);
  lua_setmetatable(L, i);
  lua_settop(L, top);
}

int runFinaliser(lua_State* L, int function, int object, Errors errors) {
  LongCallWatch* w = LongCallWatch::ofState(L);
  if (!w || !w->inCall()) {
    lua_pushvalue(L, function);
    lua_pushvalue(L, object);
    if (errors == RAISE_ERRORS) {
      lua_call(L, 1, 0);
      return 0;
    }
    return lua_pcall(L, 1, 0, 0) == 0 ? 0 : 1;
  }
  const int record = pushRecord(L);
  bool made = false;
  lua_State* co = pushCoroutine(L, record, &made);
  // The globals of the thread it runs for, as a new coroutine would have.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_xmove(L, co, 1);
  lua_replace(co, LUA_GLOBALSINDEX);
  lua_rawgeti(L, record, RUN);
  lua_xmove(L, co, 1);
  lua_pushvalue(L, function);
  lua_pushvalue(L, object);
  // The record off the stack that the finaliser may read.
  lua_remove(L, record);
  const int coroutine = lua_gettop(L) - 2;
  // Nothing between these two may raise: the collector waits for the end.
  w->finaliserBegins();
  const int status = watchedResume(L, co, 2);
  const bool stopped = w->finaliserEnds(L);
  const bool failed = status != 0 || lua_gettop(co) > 0;
  if (failed && !stopped) lua_xmove(co, L, 1);
  if (status == 0) {
    lua_settop(co, 0);
    if (made) {
      pushRecord(L);
      lua_pushvalue(L, coroutine);
      lua_rawseti(L, -2, IDLE);
      lua_pop(L, 1);
    }
  }
  lua_remove(L, coroutine);
  if (failed && !stopped && errors == RAISE_ERRORS) lua_error(L);
  return failed && !stopped ? 1 : 0;
}

int setMetatable(lua_State* L) {
  const int t = lua_type(L, 2);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  lua_settop(L, 2);
  if (pushOwnerEnv(L, 1)) {
    // A file keeps the io library's metatable, as the other userdata of
    // the host keep theirs.
    if (t == LUA_TTABLE && isFileEnv(L, 3)) return luaL_error(L, "debug.setmetatable: %s", kMadeByHost);
    // The io library takes a userdata of its files' metatable for a file
    // and reads the stream it holds, which a proxy has not.
    pushField(L, FILE_META);
    if (t == LUA_TTABLE && lua_rawequal(L, 2, -1))
      return luaL_error(L, "debug.setmetatable: the io library's metatable of files is for its files alone (it would "
                        "read a stream where a proxy holds none)");
    // Between its two finalisers the object's own metatable waits aside.
    if (hasMetatable(L, 1, DYING_META)) {
      lua_pushvalue(L, 2);
      lua_rawseti(L, 3, ENV_METATABLE);
      lua_pushboolean(L, 1);
      return 1;
    }
    lua_settop(L, 2);
  } else if (lua_type(L, 1) == LUA_TUSERDATA && t == LUA_TTABLE) {
    return luaL_error(L, "debug.setmetatable: %s", kMadeByHost);
  }
  lua_pushboolean(L, lua_setmetatable(L, 1));
  return 1;
}

int getMetatable(lua_State* L) {
  luaL_checkany(L, 1);
  lua_settop(L, 1);
  if (pushOwnerEnv(L, 1)) {
    if (hasMetatable(L, 1, DYING_META)) {
      lua_rawgeti(L, 2, ENV_METATABLE);
      return 1;
    }
    lua_settop(L, 1);
  } else if (lua_type(L, 1) == LUA_TUSERDATA) {
    return luaL_error(L,
                      "debug.getmetatable: a userdata the host made keeps its metatable to itself (a finaliser set "
                      "there would run unwatched)");
  }
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);
  return 1;
}

int getFenv(lua_State* L) {
  luaL_checkany(L, 1);
  if (!pushOwnerEnv(L, 1)) {
    lua_getfenv(L, 1);
    return 1;
  }
  lua_rawgeti(L, -1, ENV_SCRIPTS);
  // Lua gives a proxy the environment of newproxy, the globals it was
  // opened with: this function's own.
  if (lua_isnil(L, -1)) lua_pushvalue(L, LUA_ENVIRONINDEX);
  return 1;
}

int setFenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  lua_settop(L, 2);
  if (pushOwnerEnv(L, 1)) {
    lua_pushvalue(L, 2);
    lua_rawseti(L, 3, ENV_SCRIPTS);
    lua_settop(L, 1);
    return 1;
  }
  if (lua_setfenv(L, 1) == 0) luaL_error(L, LUA_QL("setfenv") " cannot change environment of given object");
  return 1;
}

int getInfo(lua_State* L) {
  pushField(L, LUAS_GETINFO);
  const lua_CFunction luas = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  if (!luas) return luaL_error(L, "the debug library's getinfo is missing");
  // Called in this frame, so that its levels count from here, as Lua's.
  const int n = luas(L);
  if (n != 1 || !lua_istable(L, -1)) return n;
  lua_getfield(L, -1, "func");
  pushField(L, HIDDEN);
  lua_insert(L, -2);
  lua_rawget(L, -2);
  const lua_Integer why = lua_tointeger(L, -1);
  lua_pop(L, 2);
  if (why == A_FINALISER || why == A_METAMETHOD) return luaL_error(L, "debug.getinfo: %s", kWithheld[why]);
  return 1;
}

void hideFinaliser(lua_State* L, int i) { withhold(L, i > 0 ? i : lua_gettop(L) + i + 1, A_FINALISER); }

void hideMetamethods(lua_State* L, int table) {
  table = table > 0 ? table : lua_gettop(L) + table + 1;
  // A state without the record has Lua's own debug.getinfo.
  lua_pushlightuserdata(L, &recordKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool recorded = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!recorded) return;
  lua_pushnil(L);
  while (lua_next(L, table)) {
    if (lua_iscfunction(L, -1)) withhold(L, lua_gettop(L), A_METAMETHOD);
    lua_pop(L, 1);
  }
}

int getRegistry(lua_State* L) {
  return luaL_error(L,
                    "debug.getregistry: the registry holds the host's own metatables and records (a finaliser set "
                    "there would run unwatched)");
}

}  // namespace scriptfinalisers
}  // namespace jx
