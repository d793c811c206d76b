#include "jx/script/universe.h"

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

#include "jx/binding/lua_heap.h"
#include "jx/common/error.h"
#include "jx/script/bindings.h"
#include "jx/script/closing.h"
#include "jx/script/registry.h"
#include "jx/script/replacedfunctions.h"

namespace jx {

namespace {

// An error value that is neither a string nor a number still gets a text.
const char* const kNonTextError = "(error object is a %s value)";

// As the standard allocator's state has it: the message, then Lua exits.
int panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

// Restores the stack height on every way out, throws included.
class StackGuard {
public:
  explicit StackGuard(lua_State* L) : mL(L), mTop(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(mL, mTop); }

private:
  lua_State* mL;
  int mTop;
};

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
   end the program, so every access to a script's tables goes through these.
   They are the host's own steps, which Lua's heap refuses only past the
   budget, as a native's (jx/binding/lua_heap.h): a script that filled its
   heap still has its module's fields read and its update kept. */
int getTableFn(lua_State* L) {
  const NativeMark mark = nativeCalls(L);
  lua_gettable(L, 1);
  nativeReturns(mark);
  return 1;
}

int setTableFn(lua_State* L) {
  const NativeMark mark = nativeCalls(L);
  lua_settable(L, 1);
  nativeReturns(mark);
  return 0;
}

// Pushes t[key].
void getField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, getTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  if (protectedCall(L, 2, 1, 0) != 0) throwTop(L, "%s");
}

// t[key] = the value on top, which is popped.
void setField(lua_State* L, int t, const char* key) {
  t = absIndex(L, t);
  lua_pushcfunction(L, setTableFn);
  lua_pushvalue(L, t);
  lua_pushstring(L, key);
  lua_pushvalue(L, -4);
  if (protectedCall(L, 3, 0, 0) != 0) throwTop(L, "%s");
  lua_pop(L, 1);
}

// Pushes require(name); no message handler, so Lua's message stays as it is.
void require(lua_State* L, const std::string& name) {
  getField(L, LUA_GLOBALSINDEX, "require");
  lua_pushlstring(L, name.data(), name.size());
  if (protectedCall(L, 1, 1, 0) != 0) throwTop(L, "%s");
}

/* (list) -> a flat array of strings, category, name and docstring of each
   entry that is a table. Runs in protected mode: reading the fields may run
   metamethods. A field that is not a string reads as "". */
int collectCommandsFn(lua_State* L) {
  static const char* const fields[] = {"category", "name", "docstring"};
  // The host's own list (a native's room, as getTableFn's).
  const NativeMark mark = nativeCalls(L);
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
  nativeReturns(mark);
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

// The place of n in list, counting from 0; -1 when it is not there.
template <class List>
int positionOf(const List& list, const Node* n) {
  int i = 0;
  for (const auto& e : list) {
    if (e.get() == n) return i;
    ++i;
  }
  return -1;
}

/* The calls of a step, as a refusal found after it names them: each loaded
   module's update in the order they ran. Which of them made or moved the
   node is not known, so all are named. */
std::string stepCalls(const std::list<std::string>& modules) {
  if (modules.empty()) return "update()";
  std::string text;
  std::size_t named = 0;
  for (const std::string& name : modules) {
    if (named > 0) text += named + 1 == modules.size() ? " and " : ", ";
    text += name + ".update()";
    ++named;
  }
  return text;
}

}  // namespace

Universe::Universe(std::string folder)
    : mHeap(new LuaHeap), mLuaState(nullptr), mClosing(false), mTime(0), mDirty(false), mFolder(folder) {
  // One generator for the native random functions and Lua's math.random.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // Lua's heap is held to the universe's budget once the bindings give
  // the state one (jx/binding/lua_heap.h).
  mLuaState = lua_newstate(LuaHeap::allocate, mHeap.get());
  if (!mLuaState) jx::error("Cannot create the Lua state");
  lua_atpanic(mLuaState, panic);
  try {
    // Before any other userdata: its finalizer runs last at closing.
    closing::open(mLuaState);
    luaL_openlibs(mLuaState);
    replaceLuasFunctions(mLuaState);
    loadLuaBindings(mLuaState);
    mWatch.open(mLuaState);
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
  // while the lists below still exist. The scripts' finalisers run then,
  // and a looping one is asked about as any call.
  mWatch.close("its finalisers as the universe closes");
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
  const luabind::detail::class_map* classes =
      static_cast<const luabind::detail::class_map*>(registryPointer(L, &luabind::detail::class_map_tag));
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
  LongCallWatch::Call call(mWatch, "its main chunk");
  require(L, moduleName);
  int module = lua_gettop(L);
  if (!lua_istable(L, module)) jx::error("Script %s is not a module", name);

  getField(L, module, "jxu");
  if (!lua_isnil(L, -1)) jx::error("Script \"%s\" overrides the \"jxu\" universe!", name);
  lua_pop(L, 1);
  _pushSelf();
  setField(L, module, "jxu");

  call.restart("setup()");
  getField(L, module, "setup");
  if (lua_isfunction(L, -1)) {
    lua_pushcfunction(L, debugFileAndLine);
    lua_insert(L, -2);
    if (protectedCall(L, 0, 0, lua_gettop(L) - 1) != 0) {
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
  if (const char* stopped = call.finish()) jx::error("Lua error in %s.setup()\n! %s", name, stopped);
  // What setup built and placed is drawn where it stands before the first
  // step, not at the origin.
  try {
    _propagate("setup()");
  } catch (const std::exception& e) {
    jx::error("Lua error in %s.setup()\n! %s", name, e.what());
  }
}

void Universe::_propagate(const char* after) {
  if (mDirty) {
    mNodeGraph.mIsSorted = false;
    mDirty = false;
  }
  try {
    mNodeGraph.update();
  } catch (const Node::CompoundRefusal& refusal) {
    // Found once the scripts had returned: no line of theirs to name, so
    // the node is named by the order they added it, counting from 0 as the
    // exported files and the exporter's messages count mesh nodes.
    const int node = positionOf(mNodes, refusal.node());
    const int meshNode = positionOf(mMeshNodes, refusal.node());
    if (meshNode >= 0)
      jx::error("after %s returned, node %d (mesh node %d): %s", after, node, meshNode, refusal.reason().c_str());
    jx::error("after %s returned, node %d: %s", after, node, refusal.reason().c_str());
  }
}

void Universe::update(double dt) {
  lua_State* L = mLuaState;
  StackGuard guard(L);
  LongCallWatch::Call call(mWatch, "update()");
  for (const std::string& name : mModuleNames) {
    getField(L, LUA_GLOBALSINDEX, (name + "_update").c_str());
    if (!lua_isfunction(L, -1)) jx::error("Script \"%s\" doesn't have a update function", name.c_str());
    lua_pushnumber(L, dt);
    if (protectedCall(L, 1, 0, 0) != 0) throwTop(L, "Lua error: %s");
  }
  if (const char* stopped = call.finish()) jx::error("Lua error: %s", stopped);
  try {
    _propagate(stepCalls(mModuleNames).c_str());
  } catch (const std::exception& e) {
    jx::error("Lua error: %s", e.what());
  }
  mTime += dt;
}

void Universe::runScript(std::string code) {
  if (mClosing) {
    std::cerr << "The script's universe is closing: the command was not run.\n";
    return;
  }
  lua_State* L = mLuaState;
  StackGuard guard(L);
  LongCallWatch::Call call(mWatch, "a command");
  try {
    _setGlobalUniverse();
    if (luaL_loadbuffer(L, code.data(), code.size(), "line") != 0 || protectedCall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
    if (const char* stopped = call.finish()) jx::error("%s", stopped);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
  }
}

Universe::CommandList Universe::commandListByCategory() const {
  CommandList list;
  lua_State* L = mLuaState;
  StackGuard guard(L);
  // The list runs script code like any call (a script may replace it).
  LongCallWatch::Call call(mWatch, "command_list_by_category()");
  try {
    int base = lua_gettop(L);
    if (luaL_loadstring(L, "return command_list_by_category()") != 0 || protectedCall(L, 0, LUA_MULTRET, 0) != 0)
      throwTop(L, "%s");
    if (lua_gettop(L) == base || !lua_istable(L, -1)) {
      std::cerr << "Can't execute command_list_by_category() for some reason...";
      return list;
    }
    lua_pushcfunction(L, collectCommandsFn);
    lua_insert(L, -2);
    if (protectedCall(L, 1, 1, 0) != 0) throwTop(L, "%s");
    int flat = lua_gettop(L);
    int n = static_cast<int>(lua_objlen(L, flat));
    for (int i = 1; i + 2 <= n; i += 3)
      list.push_back(Command(rawString(L, flat, i), rawString(L, flat, i + 1), rawString(L, flat, i + 2)));
    if (const char* stopped = call.finish()) jx::error("%s", stopped);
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

int Universe::debugFileAndLine(lua_State* L) {
  // The message's text has room where Lua code would be refused it, as a
  // native's has: the reserve kept from the scripts is for it.
  const NativeMark mark = nativeCalls(L);
  lua_Debug ar;
  bool named = lua_getstack(L, 1, &ar) && lua_getinfo(L, "n", &ar) && ar.name;
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = lua_pushfstring(L, kNonTextError, luaL_typename(L, 1));
  if (named)
    lua_pushfstring(L, "(%s %s) %s", ar.namewhat, ar.name, msg);
  else
    lua_pushfstring(L, " %s", msg);
  nativeReturns(mark);
  return 1;
}

std::ostream& operator<<(std::ostream& os, const Universe& u) {
  return os << "universe " << static_cast<const void*>(&u);
}

}  // namespace jx
