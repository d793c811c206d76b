#ifndef JX_SCRIPT_UNIVERSE_H
#define JX_SCRIPT_UNIVERSE_H

#include <iosfwd>
#include <list>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/scene/nodegraph.h"
#include "jx/script/longcallwatch.h"

struct lua_State;

namespace jx {

class LuaHeap;
class Mesh;

/* The script host and root of the scene: owns the Lua state with the script
   interface, the loaded modules' update functions, the node graph and the
   lists of the nodes and mesh nodes that scripts add.

   Loading and stepping throw std::runtime_error; single commands and the
   command list report their failures on std::cerr and carry on. */
class Universe {
public:
  typedef boost::tuple<std::string, std::string, std::string> Command;  // category, name, docstring
  typedef std::list<Command> CommandList;

  /* folder is the executable's folder with a trailing "/": its "?.lua" goes
     in front of the module search path before "core.main" is required.
     Throws std::runtime_error (Lua's message) when that require fails. */
  explicit Universe(std::string folder);
  /* Closes the Lua state first, so script objects let go of what they hold.
     Their finalizers still run script code then (closing.h says how that
     stays safe): from here on the universe is closing (isClosing) and
     refuses the commands sent to it. The close is a call like any other
     (setLongCallHandler): a finaliser that runs long is asked about, and a
     stop ends it while the others still run. */
  ~Universe();
  Universe(const Universe&) = delete;
  Universe& operator=(const Universe&) = delete;

  /* Puts a search pattern (a folder followed by "?.lua") in front of
     package.path; the newest pattern is searched first. */
  void addScriptDirectory(std::string pattern) { setLuaPath(pattern); }
  void setLuaPath(std::string pattern);

  /* Requires the module, sets its field jxu, runs its setup() and keeps its
     update as the global <moduleName>_update; then sorts and propagates the
     graph, so the nodes stand where setup put them before the first step. */
  void loadScript(std::string moduleName);
  /* The names every universe has already loaded, Lua's own libraries:
     require hands those back, so a script module of such a name never runs
     (loadScript refuses it). */
  static bool isLibraryName(const std::string& moduleName);
  /* One step: every module's update(dt) in load order, then the graph's
     sort and propagation; then the time advances by dt. */
  void update(double dt);
  /* Runs one command with the global jxu set; failures go to std::cerr, and
     so does the refusal of a command sent while the universe is closing. */
  void runScript(std::string code);
  /* The (category, name, docstring) triples of command_list_by_category();
     failures go to std::cerr and give an empty list. Never throws. */
  CommandList commandListByCategory() const;

  /* Asked from inside a call into the scripts (a module's main chunk, its
     setup or update, a command, the command list, the finalisers as the
     universe is deleted) that has run for
     patience seconds, and again patience seconds after each answer to let
     it go on. function says what the call runs ("update()", "a command",
     ...), seconds how long it has run. True stops the call: it fails with
     a Lua error, raised again at every later instruction until the call
     has returned, so a pcall in the script cannot keep it going. Asked
     between Lua instructions only: a native function runs to its end
     first, and the call is asked about soon after. A call made from
     inside a call belongs to the outer one. On whatever thread the call
     runs, it is asked about there (longcallwatch.h). */
  typedef LongCallWatch::Handler LongCallHandler;
  void setLongCallHandler(LongCallHandler handler, double patience) { mWatch.setHandler(handler, patience); }

  double time() const { return mTime; }

  void add(boost::shared_ptr<Node> node);
  void add(boost::shared_ptr<MeshNode> node);
  void addMesh(boost::shared_ptr<Mesh> mesh);
  /* Both nodes must have been added to this universe; throws
     std::runtime_error otherwise, leaving the graph untouched. */
  void makeChildOf(boost::shared_ptr<Node> parent, boost::shared_ptr<Node> child);

  std::list<boost::shared_ptr<Node> >& nodes() { return mNodes; }
  std::list<boost::shared_ptr<MeshNode> >& meshNodes() { return mMeshNodes; }
  /* Throws the string "Universe::meshes() is deprecated!". */
  std::list<boost::shared_ptr<Mesh> >& meshes();

  const NodeGraph& nodeGraph() const { return mNodeGraph; }
  /* The interpreter, owned by the universe (the shell registers its own
     globals in it). */
  lua_State* luaState() const { return mLuaState; }
  /* Whether L is the interpreter of a universe being deleted: the shell's
     own globals, called from a finalizer then, must not reach the shell. */
  static bool isClosing(lua_State* L);

  /* The message handler "jxerrorfunc": prefixes the message with
     "(namewhat name)" of the function that raised it, then a blank. */
  static int debugFileAndLine(lua_State* L);

private:
  void _pushSelf();
  void _setGlobalUniverse();
  /* Sorts the graph when nodes or edges were added, then propagates it; a
     compound transform refused there is a script error of the call after
     which it was found (after names it: "setup()", "update()"). */
  void _propagate(const char* after);

  // The state's allocator: made before the state, freed after it.
  std::unique_ptr<LuaHeap> mHeap;
  lua_State* mLuaState;
  bool mClosing;
  std::list<std::string> mModuleNames;
  std::list<boost::shared_ptr<Mesh> > mMeshes;
  double mTime;
  NodeGraph mNodeGraph;
  bool mDirty;
  std::list<boost::shared_ptr<Node> > mNodes;
  std::list<boost::shared_ptr<MeshNode> > mMeshNodes;
  std::string mFolder;

  // The calls into the scripts, asked about when they run long; every
  // call changes it, the command list's too.
  mutable LongCallWatch mWatch;
};

/* "universe " and the universe's address. */
std::ostream& operator<<(std::ostream& os, const Universe& u);

}  // namespace jx

#endif
