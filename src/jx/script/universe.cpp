#include "jx/script/universe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <stdexcept>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/object.hpp>

#include "jx/common/error.h"
#include "jx/script/bindings.h"
#include "jx/script/closing.h"
#include "jx/script/nativememory.h"

namespace jx {

namespace {

// An error value that is neither a string nor a number still gets a text.
const char* const kNonTextError = "(error object is a %s value)";

// The count hook runs every so many VM instructions, at most this many:
// seldom enough that reading the clock costs nothing to speak of.
const int kHookInstructions = 1000;
// Within a call the count follows the time between hooks: doubled while
// they come quicker than the first, cut to one instruction when they come
// slower than the second, so that a loop of slow native commands is looked
// at after each of them, not after a thousand.
const std::chrono::microseconds kQuickHooks(500);
const std::chrono::milliseconds kSlowHooks(20);

// The registry key of the universe that owns a state, for the hook.
const char kUniverseKey = 0;

// Restores the stack height on every way out, throws included.
class StackGuard {
public:
  explicit StackGuard(lua_State* L) : mL(L), mTop(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(mL, mTop); }

private:
  lua_State* mL;
  int mTop;
};

int absIndex(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

std::string errorText(lua_State* L, int i) {
  size_t len = 0;
  if (const char* s = lua_tolstring(L, i, &len)) return std::string(s, len);
  char buf[64];
  std::snprintf(buf, sizeof buf, kNonTextError, luaL_typename(L, i));
  return buf;
}

// Throws the error value on top of the stack through the one-"%s" format.
[[noreturn]] void throwTop(lua_State* L, const char* format) {
  std::string msg = errorText(L, -1);
  lua_pop(L, 1);
  jx::error(format, msg.c_str());
}

/* Field access honours metamethods, and a script's metamethod may raise an
   error; outside a protected call that would reach Lua's panic handler and
   end the program, so every access to a script's tables goes through these. */
int getTableFn(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int setTableFn(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// Pushes t[key].
void getField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, getTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  if (lua_pcall(L, 2, 1, 0) != 0) throwTop(L, "%s");
}

// t[key] = the value on top, which is popped.
void setField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, setTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  lua_pushvalue(L, -4);
  if (lua_pcall(L, 3, 0, 0) != 0) throwTop(L, "%s");
  lua_pop(L, 1);
}

// Pushes require(name); no message handler, so Lua's message stays as it is.
void require(lua_State* L, const std::string& name) {
  getField(L, LUA_GLOBALSINDEX, "require");
  lua_pushlstring(L, name.data(), name.size());
  if (lua_pcall(L, 1, 1, 0) != 0) throwTop(L, "%s");
}

/* (list) -> a flat array of strings, category, name and docstring of each
   entry that is a table. Runs in protected mode: reading the fields may run
   metamethods. A field that is not a string reads as "". */
int collectCommandsFn(lua_State* L) {
  static const char* const fields[] = {"category", "name", "docstring"};
  lua_newtable(L);
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    if (lua_istable(L, -1)) {
      for (const char* f : fields) {
        lua_getfield(L, -1, f);
        if (lua_type(L, -1) != LUA_TSTRING) {
          lua_pop(L, 1);
          lua_pushliteral(L, "");
        }
        lua_rawseti(L, 2, ++n);
      }
    }
    lua_pop(L, 1);
  }
  return 1;
}

std::string rawString(lua_State* L, int t, int i) {
  lua_rawgeti(L, t, i);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  std::string text(s ? s : "", s ? len : 0);
  lua_pop(L, 1);
  return text;
}

}  // namespace

/* One call into the scripts, from the shell's side: while the outermost
   one runs, the hook measures it. */
class Universe::CallWatch {
public:
  CallWatch(Universe& u, const char* function) : mU(u), mOuter(mU.mCallDepth++ == 0) {
    if (!mOuter) return;
    mU.mStopping = false;
    restart(function);
    // Again at every call, as a script may have taken it off with
    // debug.sethook; from one instruction, as the first hooks measure.
    mU.mLastHook = mU.mCallStart;
    lua_sethook(mU.mLuaState, _watchHook, LUA_MASKCOUNT, 1);
  }
  ~CallWatch() {
    if (--mU.mCallDepth != 0) return;
    mU.mStopping = false;
    // Out of every script frame: a safe point to pay the collector.
    if (mU.mNative && mU.mNative->due) bindings::payNative(mU.mLuaState);
  }
  CallWatch(const CallWatch&) = delete;
  CallWatch& operator=(const CallWatch&) = delete;

  // The call goes on into another script function, timed from here.
  void restart(const char* function) {
    if (!mOuter) return;
    mU.mCallFunction = function;
    mU.mCallStart = std::chrono::steady_clock::now();
    mU.mAskAt = mU.mCallStart + mU.mPatience;
  }

private:
  Universe& mU;
  const bool mOuter;
};

Universe::Universe(std::string folder)
    : mLuaState(nullptr),
      mClosing(false),
      mTime(0),
      mDirty(false),
      mFolder(folder),
      mPatience(std::chrono::seconds(5)),  // no handler: nobody is asked
      mCallDepth(0),
      mCallFunction(""),
      mStopping(false),
      mNative(nullptr) {
  // One generator for the native random functions and Lua's math.random.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  mLuaState = luaL_newstate();
  if (!mLuaState) jx::error("Cannot create the Lua state");
  try {
    // Before any other userdata: its finalizer runs last at closing.
    closing::open(mLuaState);
    // Before any thread exists: a new coroutine takes its creator's hook.
    lua_pushlightuserdata(mLuaState, const_cast<char*>(&kUniverseKey));
    lua_pushlightuserdata(mLuaState, this);
    lua_rawset(mLuaState, LUA_REGISTRYINDEX);
    lua_sethook(mLuaState, _watchHook, LUA_MASKCOUNT, kHookInstructions);
    luaL_openlibs(mLuaState);
    loadLuaBindings(mLuaState);
    mNative = bindings::nativeAccount(mLuaState);
    if (mNative) mNative->wake = _nativeDue;
    closing::guard(mLuaState);
    lua_register(mLuaState, "jxerrorfunc", debugFileAndLine);
    setLuaPath(mFolder + "?.lua");
    StackGuard guard(mLuaState);
    require(mLuaState, "core.main");
  } catch (...) {
    // No universe results, so nothing else would close the state.
    closing::close(mLuaState);
    mLuaState = nullptr;
    throw;
  }
}

Universe::~Universe() {
  // Finalizers run inside lua_close and may call anything a script can: what
  // they send back to a universe on its way out is refused, and the shell's
  // globals ask isClosing.
  mClosing = true;
  // First, so that collected script objects release their nodes and meshes
  // while the lists below still exist.
  closing::close(mLuaState);
}

bool Universe::isClosing(lua_State* L) { return closing::isClosing(L); }

void Universe::setLuaPath(std::string pattern) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  getField(L, LUA_GLOBALSINDEX, "package");
  int package = lua_gettop(L);
  getField(L, package, "path");
  size_t len = 0;
  const char* old = lua_tolstring(L, -1, &len);
  std::string path = pattern + ";" + std::string(old ? old : "", old ? len : 0);
  lua_pushlstring(L, path.data(), path.size());
  setField(L, package, "path");
}

void Universe::_pushSelf() {
  // Without a registered universe class luabind would read an absent class
  // table; refuse with a message instead.
  lua_State* L = mLuaState;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
  const luabind::detail::class_map* classes =
      static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!classes || !classes->get(luabind::detail::registered_class<Universe>::id))
    jx::error("The script interface has no universe class");
  // A raw pointer: the script object refers to the universe without owning it.
  luabind::object(L, this).push(L);
}

void Universe::_setGlobalUniverse() {
  _pushSelf();
  setField(mLuaState, LUA_GLOBALSINDEX, "jxu");
}

bool Universe::isLibraryName(const std::string& moduleName) {
  // What luaL_openlibs puts in package.loaded; "_G" is the base library.
  static const char* const kLuaLibraries[] = {"_G", "coroutine", "debug", "io", "math",
                                              "os", "package", "string", "table"};
  for (const char* library : kLuaLibraries)
    if (moduleName == library) return true;
  return false;
}

void Universe::loadScript(std::string moduleName) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  const char* name = moduleName.c_str();

  if (isLibraryName(moduleName))
    jx::error("The name \"%s\" is taken by Lua's own library of that name: save the script under another name.",
              name);

  // The module table's own metamethods are script code too.
  CallWatch watch(*this, "its main chunk");
  require(L, moduleName);
  int module = lua_gettop(L);
  if (!lua_istable(L, module)) jx::error("Script %s is not a module", name);

  getField(L, module, "jxu");
  if (!lua_isnil(L, -1)) jx::error("Script \"%s\" overrides the \"jxu\" universe!", name);
  lua_pop(L, 1);
  _pushSelf();
  setField(L, module, "jxu");

  watch.restart("setup()");
  getField(L, module, "setup");
  if (lua_isfunction(L, -1)) {
    lua_pushcfunction(L, debugFileAndLine);
    lua_insert(L, -2);
    if (lua_pcall(L, 0, 0, lua_gettop(L) - 1) != 0) {
      std::string msg = errorText(L, -1);
      jx::error("Lua error in %s.setup()\n! %s", name, msg.c_str());
    }
  } else {
    std::cout << "Warning: " << moduleName << " doesn't have a setup function!" << std::endl;
  }
  lua_settop(L, module);

  getField(L, module, "update");
  if (lua_isfunction(L, -1)) {
    setField(L, LUA_GLOBALSINDEX, (moduleName + "_update").c_str());
    mModuleNames.push_back(moduleName);
  } else {
    std::cout << "Warning: " << moduleName << " doesn't have an update function!" << std::endl;
  }
  // What setup built and placed is drawn where it stands before the first
  // step, not at the origin.
  _propagate();
}

void Universe::_propagate() {
  if (mDirty) {
    mNodeGraph.mIsSorted = false;
    mDirty = false;
  }
  mNodeGraph.update();
}

void Universe::update(double dt) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  CallWatch watch(*this, "update()");
  for (const std::string& name : mModuleNames) {
    getField(L, LUA_GLOBALSINDEX, (name + "_update").c_str());
    if (!lua_isfunction(L, -1)) jx::error("Script \"%s\" doesn't have a update function", name.c_str());
    lua_pushnumber(L, dt);
    if (lua_pcall(L, 1, 0, 0) != 0) throwTop(L, "Lua error: %s");
  }
  _propagate();
  mTime += dt;
}

void Universe::runScript(std::string code) {
  if (mClosing) {
    std::cerr << "The script's universe is closing: the command was not run.\n";
    return;
  }
  lua_State* L = mLuaState;
  StackGuard guard(L);
  CallWatch watch(*this, "a command");
  try {
    _setGlobalUniverse();
    if (luaL_loadbuffer(L, code.data(), code.size(), "line") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  }
}

Universe::CommandList Universe::commandListByCategory() const {
  CommandList list;
  lua_State* L = mLuaState;
  StackGuard guard(L);
  // The list runs script code like any call (a script may replace it); no
  // universe is made const.
  CallWatch watch(const_cast<Universe&>(*this), "command_list_by_category()");
  try {
    int base = lua_gettop(L);
    if (luaL_loadstring(L, "return command_list_by_category()") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
    if (lua_gettop(L) == base || !lua_istable(L, -1)) {
      std::cerr << "Can't execute command_list_by_category() for some reason...";
      return list;
    }
    lua_pushcfunction(L, collectCommandsFn);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) throwTop(L, "%s");
    int flat = lua_gettop(L);
    int n = static_cast<int>(lua_objlen(L, flat));
    for (int i = 1; i + 2 <= n; i += 3)
      list.push_back(Command(rawString(L, flat, i), rawString(L, flat, i + 1), rawString(L, flat, i + 2)));
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    list.clear();
  }
  return list;
}

void Universe::add(boost::shared_ptr<Node> node) {
  if (!node) jx::error("Universe::add: no node given");
  mNodeGraph.addNode(node);
  mNodes.push_back(node);
  mDirty = true;
}

void Universe::add(boost::shared_ptr<MeshNode> node) {
  if (!node) jx::error("Universe::add: no mesh node given");
  mNodeGraph.addNode(node);
  mNodes.push_back(node);
  mMeshNodes.push_back(node);
  mDirty = true;
}

void Universe::addMesh(boost::shared_ptr<Mesh> mesh) {
  if (!mesh) jx::error("Universe::addMesh: no mesh given");
  add(boost::shared_ptr<MeshNode>(new MeshNode(mesh)));
}

void Universe::makeChildOf(boost::shared_ptr<Node> parent, boost::shared_ptr<Node> child) {
  if (!mNodeGraph.contains(parent))
    jx::error("makeChildOf: the parent node has not been added to this universe");
  if (!mNodeGraph.contains(child))
    jx::error("makeChildOf: the child node has not been added to this universe");
  // A node that is its own parent, or its own ancestor further up, would
  // multiply the transforms around the loop into itself at every step.
  if (parent == child) jx::error("makeChildOf: a node cannot be its own parent");
  if (mNodeGraph.wouldMakeLoop(parent, child)) jx::error("makeChildOf: a node cannot be its own ancestor");
  mNodeGraph.addEdge(parent, child);
  mDirty = true;
}

std::list<boost::shared_ptr<Mesh> >& Universe::meshes() {
  throw "Universe::meshes() is deprecated!";
}

void Universe::setLongCallHandler(LongCallHandler handler, double patience) {
  mLongCallHandler = handler;
  // Within what the clock's type holds when added to now.
  const double kYear = 365.0 * 24 * 3600;
  const double bounded = patience > 0 ? (patience < kYear ? patience : kYear) : 0;
  mPatience = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

bool Universe::_stopsHere(lua_State* L) {
  const int count = lua_gethookcount(L);
  if (mCallDepth == 0) {
    // Between calls (a coroutine resumed later, say): the usual pace.
    if (count != kHookInstructions) lua_sethook(L, _watchHook, LUA_MASKCOUNT, kHookInstructions);
    return false;
  }
  if (mStopping) return true;
  const auto now = std::chrono::steady_clock::now();
  const auto since = now - mLastHook;
  mLastHook = now;
  const int pace = since > kSlowHooks ? 1 : since < kQuickHooks ? std::min(2 * count, kHookInstructions) : count;
  if (pace != count) lua_sethook(L, _watchHook, LUA_MASKCOUNT, pace);
  if (!mLongCallHandler || now < mAskAt) return false;
  const double seconds = std::chrono::duration<double>(now - mCallStart).count();
  bool stop = false;
  try {
    stop = mLongCallHandler(mCallFunction, seconds);
  } catch (...) {
    // A handler that cannot answer lets the call go on.
  }
  if (!stop) {
    mLastHook = std::chrono::steady_clock::now();
    mAskAt = mLastHook + mPatience;
    return false;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s was stopped after running for %.0f seconds", mCallFunction, seconds);
  mStopMessage = text;
  mStopping = true;
  return true;
}

void Universe::_watchHook(lua_State* L, lua_Debug*) {
  lua_pushlightuserdata(L, const_cast<char*>(&kUniverseKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  Universe* u = static_cast<Universe*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (!u) return;
  // Between two instructions, and never inside a finaliser (Lua calls no
  // hook there): where the collector may be stepped.
  if (u->mNative && u->mNative->due) bindings::payNative(L);
  if (!u->_stopsHere(L)) return;
  // Until the call has returned, every instruction raises it again, so a
  // pcall in the script catches it only for as long as one instruction.
  lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
  // Where the script is: a hook has no frame of its own, so level 0 is the
  // running function. No C++ object lives in this frame: the error leaves
  // it by longjmp.
  luaL_where(L, 0);
  lua_pushstring(L, u->mStopMessage.c_str());
  lua_concat(L, 2);
  lua_error(L);
}

void Universe::_nativeDue(lua_State* L) {
  // The thread that charged pays at its next instruction.
  lua_sethook(L, _watchHook, LUA_MASKCOUNT, 1);
}

int Universe::debugFileAndLine(lua_State* L) {
  lua_Debug ar;
  bool named = lua_getstack(L, 1, &ar) && lua_getinfo(L, "n", &ar) && ar.name;
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = lua_pushfstring(L, kNonTextError, luaL_typename(L, 1));
  if (named)
    lua_pushfstring(L, "(%s %s) %s", ar.namewhat, ar.name, msg);
  else
    lua_pushfstring(L, " %s", msg);
  return 1;
}

std::ostream& operator<<(std::ostream& os, const Universe& u) {
  return os << "universe " << static_cast<const void*>(&u);
}

}  // namespace jx
