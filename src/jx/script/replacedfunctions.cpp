#include "jx/script/replacedfunctions.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "jx/script/closing.h"
#include "jx/script/debugguard.h"
#include "jx/script/filesentinels.h"
#include "jx/script/iofiles.h"
#include "jx/script/modulefiles.h"
#include "jx/script/registry.h"
#include "jx/script/scriptfinalisers.h"
#include "jx/script/watchedlibrary.h"

namespace jx {

namespace {

// The registry key of Lua's own functions that the table replaced, each
// by its row's function (a light userdata: found without a string).
char luasOwnKey;

void* keyOf(lua_CFunction f) { return reinterpret_cast<void*>(f); }

}  // namespace

const ReplacedFunction kReplacedFunctions[] = {
    // The long-call watch follows the call wherever Lua would take it out
    // of the watch's reach (watchedlibrary.h).
    {"coroutine.resume", watched::resume,
     "the watch's timer follows the call into the coroutine, and a stopping call's hook is on it from its first "
     "instruction"},
    {"coroutine.wrap", watched::wrap, "its function resumes as coroutine.resume does"},
    {"debug.sethook", watched::setHook,
     "the script's hook is kept beside the watch's in the thread's one hook slot, so neither drops the other, and a "
     "stopping call's hook stays on"},
    {"debug.gethook", watched::getHook, "answers with the script's own hook while the watch's is in the slot"},
    // A script's finalisers run where the watch reaches them
    // (scriptfinalisers.h, debugguard.h).
    {"newproxy", scriptfinalisers::newProxy,
     "the proxy carries a sentinel, so that whatever its metatable's __gc holds when it is collected, by whatever "
     "route it came there, runs in a coroutine the watch's hook reaches"},
    {"debug.setmetatable", debugguard::setMetatable,
     "a proxy keeps its sentinel; a table for a userdata that newproxy did not make is refused, since a finaliser "
     "there would run unwatched, and so is the files' metatable for a proxy, whose stream the io library would read"},
    {"debug.getmetatable", debugguard::getMetatable,
     "refused for a userdata the host made (not a proxy nor a file), whose metatable holds the host's finaliser; a "
     "proxy or file between its two finalisers answers with its own metatable"},
    {"debug.getfenv", debugguard::getFenv,
     "a proxy's or file's environment is the one Lua would give it or a script set, not the table that holds its "
     "sentinel"},
    {"debug.setfenv", debugguard::setFenv,
     "a proxy's or file's new environment leaves its sentinel where it is (a file's close function is looked up "
     "there)"},
    {"debug.getinfo", debugguard::getInfo,
     "refused where it would hand out a finaliser of the host's (the function of a frame below a script's "
     "finaliser), which a script could call to let a finaliser run unwatched, or a metamethod of the host's objects "
     "(below a class's __init or operator written in Lua), which trusts what it is called with"},
    {"debug.getregistry", debugguard::getRegistry,
     "refused: the registry holds the metatables of the host's userdata and its records, where a finaliser set "
     "would run unwatched"},
    // Every file carries a sentinel too (iofiles.h).
    {"io.open", iofiles::ioOpen, "the file carries a sentinel, as a proxy does"},
    {"io.lines", iofiles::ioLines, "a file it opens carries a sentinel"},
    {"io.popen", iofiles::ioPopen, "the file carries a sentinel"},
    {"io.tmpfile", iofiles::ioTmpfile, "the file carries a sentinel"},
    {"io.input", iofiles::ioInput, "a file it opens carries a sentinel"},
    {"io.output", iofiles::ioOutput, "a file it opens carries a sentinel"},
    // Closing the state runs every finaliser at once (closing.h).
    {"collectgarbage", closing::collectGarbage,
     "what would run the collector does nothing while the state closes, where a collection would finalise "
     "luabind's records under the finalisers still to run"},
    // Files are opened by the core's rule for regular files (modulefiles.h).
    {"package.loaders[2]", modulefiles::searchModules,
     "a named pipe, a device or a folder where a module's file would be is refused at once, naming it, never "
     "opened and waited on"},
    {"loadfile", modulefiles::loadFile, "a named pipe, a device or a folder at the name is refused at once"},
    {"dofile", modulefiles::doFile, "a named pipe, a device or a folder at the name is refused at once"},
};

const std::size_t kReplacedFunctionCount = sizeof kReplacedFunctions / sizeof kReplacedFunctions[0];

bool pushPlace(lua_State* L, const ReplacedFunction& row) {
  const std::string where = row.where;
  const std::size_t dot = where.find('.');
  const std::size_t bracket = where.find('[');
  const std::string library = dot == std::string::npos ? "_G" : where.substr(0, dot);
  const std::size_t from = dot == std::string::npos ? 0 : dot + 1;
  const std::string name = where.substr(from, bracket == std::string::npos ? std::string::npos : bracket - from);
  // The libraries as they were opened, whatever a script has made of
  // their globals.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, library.c_str());
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  if (bracket == std::string::npos) {
    lua_pushstring(L, name.c_str());
    return true;
  }
  lua_getfield(L, -1, name.c_str());
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_pushinteger(L, std::atoi(where.c_str() + bracket + 1));
  return true;
}

int callLuasOwn(lua_State* L, lua_CFunction replacement) {
  lua_pushlightuserdata(L, &luasOwnKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, keyOf(replacement));
  lua_rawget(L, -2);
  const lua_CFunction luas = lua_tocfunction(L, -1);
  lua_pop(L, 2);
  if (luas) return luas(L);
  for (std::size_t i = 0; i < kReplacedFunctionCount; ++i)
    if (kReplacedFunctions[i].function == replacement)
      return luaL_error(L, "Lua's own %s is missing", kReplacedFunctions[i].where);
  return luaL_error(L, "Lua's own function is missing");
}

void replaceLuasFunctions(lua_State* L) {
  const int top = lua_gettop(L);
  // Before Lua's own are replaced: the finalisers' record takes Lua's list
  // of the proxies' metatables from newproxy, and the io library's files.
  scriptfinalisers::open(L);
  filesentinels::open(L);
  debugguard::open(L);
  iofiles::open(L);
  lua_newtable(L);
  const int luas = lua_gettop(L);
  for (std::size_t i = 0; i < kReplacedFunctionCount; ++i) {
    if (!pushPlace(L, kReplacedFunctions[i])) continue;
    lua_pushcfunction(L, kReplacedFunctions[i].function);
    // With the environment of Lua's own: the io library's functions keep
    // their state there, and give it to the files they make. Lua's own is
    // kept, for the replacements that call it.
    lua_pushvalue(L, -2);
    lua_rawget(L, -4);
    if (lua_isfunction(L, -1)) {
      lua_getfenv(L, -1);
      lua_setfenv(L, -3);
      lua_pushlightuserdata(L, keyOf(kReplacedFunctions[i].function));
      lua_pushvalue(L, -2);
      lua_rawset(L, luas);
    }
    lua_pop(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_pushvalue(L, luas);
  setRegistryValue(L, &luasOwnKey);
  lua_settop(L, top);
}

}  // namespace jx
