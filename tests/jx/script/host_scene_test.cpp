#include "host_support.h"

#include <boost/weak_ptr.hpp>

#include "jx/mesh/mesh.h"

namespace {

using hosttest::HostTest;
using jx::Mat4;
typedef boost::shared_ptr<jx::Node> NodePtr;
typedef boost::shared_ptr<jx::MeshNode> MeshNodePtr;

TEST_F(HostTest, AddedNodesAreListedInOrderAndPropagatedAtTheNextStep) {
  NodePtr a(new jx::Node());
  MeshNodePtr m(new jx::MeshNode(jx::Mesh::Primitives::Cube()));
  boost::shared_ptr<jx::Mesh> mesh = jx::Mesh::Primitives::Tetrahedron();
  universe->add(a);
  universe->add(m);
  universe->addMesh(mesh);
  ASSERT_EQ(3u, universe->nodes().size());
  ASSERT_EQ(2u, universe->meshNodes().size());
  EXPECT_EQ(a, universe->nodes().front());
  EXPECT_EQ(m, universe->meshNodes().front());
  EXPECT_EQ(mesh, universe->meshNodes().back()->mMesh);
  EXPECT_EQ(universe->meshNodes().back(), universe->nodes().back());

  a->setRelativeTransform(Mat4().setTranslate(1, 2, 3));
  m->setRelativeTransform(Mat4().setScale(2));
  universe->makeChildOf(a, m);
  universe->update(0.01);
  EXPECT_EQ(a.get(), m->mParent);
  EXPECT_EQ(Mat4().setTranslate(1, 2, 3) * Mat4().setScale(2), m->getCompoundTransform());
  EXPECT_EQ(universe->nodeGraph().root().get(), universe->meshNodes().back()->mParent);
}

TEST_F(HostTest, NodesAddedByUpdateAreSortedInTheSameStep) {
  module("m",
         "local M = {}\n"
         "function M.setup() end\n"
         "function M.update(dt)\n"
         "  if M.n then return end\n"
         "  M.n = jx.node(); M.jxu:add(M.n)\n"
         "  local t = mat4(); t:set_translate(0, 5, 0); M.n:set_transform(t)\n"
         "end\n"
         "return M\n");
  universe->loadScript("m");
  universe->update(0.01);
  ASSERT_EQ(1u, universe->nodes().size());
  EXPECT_EQ(Mat4().setTranslate(0, 5, 0), universe->nodes().front()->getCompoundTransform());
}

// Before the first step the nodes stand where setup placed them, children
// following their parents, and the clock has not moved.
TEST_F(HostTest, NodesPlacedBySetupStandThereBeforeTheFirstStep) {
  module("placed",
         "local M = {}\n"
         "function M.setup()\n"
         "  M.parent, M.child = jx.node(), jx.meshnode(cube())\n"
         "  M.jxu:add(M.parent); M.jxu:add(M.child)\n"
         "  M.jxu:make_child_of(M.parent, M.child)\n"
         "  M.parent:set_transform(mat4():set_translate(1, 0, 0))\n"
         "  M.child:set_transform(mat4():set_scale(2))\n"
         "end\n"
         "function M.update(dt)\n"
         "  M.parent:set_transform(mat4():set_translate(0, 3, 0))\n"
         "end\n"
         "return M\n");
  universe->loadScript("placed");
  ASSERT_EQ(1u, universe->meshNodes().size());
  const MeshNodePtr child = universe->meshNodes().front();
  EXPECT_EQ(Mat4().setTranslate(1, 0, 0) * Mat4().setScale(2), child->getCompoundTransform());
  EXPECT_EQ(0.0, universe->time());

  universe->update(0.01);
  EXPECT_EQ(Mat4().setTranslate(0, 3, 0) * Mat4().setScale(2), child->getCompoundTransform());
  EXPECT_EQ(universe->nodes().front().get(), child->mParent);
}

TEST_F(HostTest, MakeChildOfRefusesNodesNotAddedToThisUniverse) {
  NodePtr a(new jx::Node()), b(new jx::Node()), stray(new jx::Node());
  universe->add(a);
  universe->add(b);
  hosttest::TempFolder otherFolder;
  otherFolder.write("core/main.lua", hosttest::kCore);
  jx::Universe other(otherFolder.path() + "/");
  NodePtr foreign(new jx::Node());
  other.add(foreign);  // its index names a vertex here too

  const std::string parentMissing = "makeChildOf: the parent node has not been added to this universe";
  const std::string childMissing = "makeChildOf: the child node has not been added to this universe";
  EXPECT_EQ(parentMissing, thrown([&] { universe->makeChildOf(stray, a); }));
  EXPECT_EQ(childMissing, thrown([&] { universe->makeChildOf(a, stray); }));
  EXPECT_EQ(parentMissing, thrown([&] { universe->makeChildOf(foreign, a); }));
  EXPECT_EQ(childMissing, thrown([&] { universe->makeChildOf(a, NodePtr()); }));
  EXPECT_EQ("makeChildOf: a node cannot be its own parent", thrown([&] { universe->makeChildOf(a, a); }));
  EXPECT_EQ(3u, boost::num_vertices(universe->nodeGraph().graph()));
  EXPECT_EQ(2u, boost::num_edges(universe->nodeGraph().graph()));

  // From a script the failure is a script error of the command, named as
  // the script called it.
  hosttest::Capture err(std::cerr);
  universe->runScript("jxu:make_child_of(jx.node(), jx.node())");
  EXPECT_EQ("std::runtime_error: 'make_child_of: the parent node has not been added to this universe'\n", err.text());
}

/* Nodes a, b and c are added in that order and given their transforms at
   every step; a row's calls P(parent, child) run in setup, each through
   pcall. The parent that the sort gives a node is the one added last of its
   parents, whatever the order of the calls, and only a call after which a
   node would be its own ancestor through those parents is refused. */
TEST_F(HostTest, MakeChildOfRefusesLoopsThroughTheParentsTheSortGives) {
  const Mat4 ta = Mat4().setTranslate(1, 0, 0);
  const Mat4 tb = Mat4().setTranslate(0, 10, 0) * Mat4().setScale(2);
  const Mat4 tc = Mat4().setTranslate(0, 0, 100) * Mat4().setScale(3);
  const std::string ownAncestor = "std::runtime_error: 'make_child_of: a node cannot be its own ancestor'";
  const std::string ownParent = "std::runtime_error: 'make_child_of: a node cannot be its own parent'";
  struct Row {
    const char* name;
    const char* calls;
    unsigned accepted;
    std::string error;  // of the refused call, the last one of the row
    Mat4 a, b, c;       // compound transforms
  };
  const Row rows[] = {
      {"loop of two", "P(a, b) P(b, a)", 1, ownAncestor, ta, ta * tb, tc},
      {"loop of three", "P(a, b) P(b, c) P(c, a)", 2, ownAncestor, ta, ta * tb, ta * tb * tc},
      {"self", "P(b, b)", 0, ownParent, ta, tb, tc},
      // b moves from a to c, then a can be b's child.
      {"re-parenting, no loop", "P(a, b) P(c, b) P(b, a)", 3, "", tc * tb * ta, tc * tb, tc},
      // c, added after b, stays a's parent: b can be a's child.
      {"two parents, last added wins", "P(c, a) P(b, a) P(a, b)", 3, "", tc * ta, tc * ta * tb, tc},
      {"loop through the winning parent", "P(c, a) P(b, a) P(a, b) P(b, c)", 3, ownAncestor, tc * ta,
       tc * ta * tb, tc},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    universe.reset();
    universe.reset(new jx::Universe(folder.path() + "/"));
    module("parents",
           std::string("local M = {}\n"
                       "function M.setup()\n"
                       "  local a, b, c = jx.node(), jx.meshnode(cube()), jx.node()\n"
                       "  M.a, M.b, M.c = a, b, c\n"
                       "  M.jxu:add(a); M.jxu:add(b); M.jxu:add(c)\n"
                       "  local function P(p, c)\n"
                       "    local ok, e = pcall(function() M.jxu:make_child_of(p, c) end)\n"
                       "    if not ok then M.err = e end\n"
                       "  end\n  ") +
               row.calls +
               "\nend\n"
               "function M.update(dt)\n"
               "  M.a:set_transform(mat4():set_translate(1, 0, 0))\n"
               "  M.b:set_transform(mat4():set_translate(0, 10, 0) * mat4():set_scale(2))\n"
               "  M.c:set_transform(mat4():set_translate(0, 0, 100) * mat4():set_scale(3))\n"
               "end\n"
               "return M\n");
    universe->loadScript("parents");
    EXPECT_EQ(row.error.empty() ? "nil" : row.error, eval("package.loaded.parents.err"));
    // One edge from the root to each node, and the accepted ones.
    EXPECT_EQ(3 + row.accepted, boost::num_edges(universe->nodeGraph().graph()));
    // Enough steps for a child added before its parent to catch up.
    for (int step = 0; step < 4; ++step) universe->update(0.01);
    const std::vector<NodePtr> nodes(universe->nodes().begin(), universe->nodes().end());
    ASSERT_EQ(3u, nodes.size());
    EXPECT_EQ(row.a, nodes[0]->getCompoundTransform());
    EXPECT_EQ(row.b, nodes[1]->getCompoundTransform());
    EXPECT_EQ(row.c, nodes[2]->getCompoundTransform());
  }
}

/* A child whose own transform and whose parent's are finite but whose
   compound overflows: the setup or the step that makes it ends in that
   error, as a script error that names the node (by the order the script
   added nodes and mesh nodes, from 0 as exported files count mesh nodes)
   and the call after which it was found; the child stays where it stood. */
TEST_F(HostTest, CompoundTransformsThatWouldNotBeFiniteAreScriptErrors) {
  const std::string refusal = "its parent's compound transform times its own with inf at (0, 0) is not a finite transform";
  const struct {
    const char* name;
    const char* child;  // the node made far away, the third added
    const char* named;
  } children[] = {
      {"a mesh node", "jx.meshnode(cube())", "node 2 (mesh node 1)"},
      {"a node", "jx.node()", "node 2"},
  };
  for (const auto& c : children) {
    SCOPED_TRACE(c.name);
    const std::string build = std::string(
                                  "local M = {}\n"
                                  "function M.setup()\n"
                                  "  M.jxu:add(jx.meshnode(cube()))\n"
                                  "  M.a, M.b = jx.node(), ") +
                              c.child +
                              "\n"
                              "  M.jxu:add(M.a); M.jxu:add(M.b); M.jxu:make_child_of(M.a, M.b)\n"
                              "  M.a:set_transform(mat4():set_scale(1e200))\n";
    const std::string far = "  M.b:set_transform(mat4():set_scale(1e200))\n";

    universe.reset(new jx::Universe(folder.path() + "/"));
    module("farsetup", build + far + "end\nfunction M.update() end\nreturn M\n");
    EXPECT_EQ("Lua error in farsetup.setup()\n! after setup() returned, " + std::string(c.named) + ": " + refusal,
              thrown([&] { universe->loadScript("farsetup"); }));

    universe.reset(new jx::Universe(folder.path() + "/"));
    module("farstep", build + "end\nfunction M.update()\n" + far + "end\nreturn M\n");
    universe->loadScript("farstep");
    const NodePtr b = universe->nodes().back();
    EXPECT_EQ(Mat4().setScale(1e200), b->getCompoundTransform());
    EXPECT_EQ("Lua error: after farstep.update() returned, " + std::string(c.named) + ": " + refusal,
              thrown([&] { universe->update(0.01); }));
    EXPECT_EQ(Mat4().setScale(1e200), b->getCompoundTransform());
  }
}

/* Which loaded module made or moved the node is not known once the step's
   updates have returned: the refusal names every module whose update ran,
   in the order they ran. */
TEST_F(HostTest, ARefusalAfterAStepNamesTheModulesWhoseUpdatesRan) {
  const std::string refusal = "its parent's compound transform times its own with inf at (0, 0) is not a finite transform";
  module("builder",
         "local M = {}\n"
         "function M.setup()\n"
         "  M.a, M.b = jx.node(), jx.node()\n"
         "  M.jxu:add(M.a); M.jxu:add(M.b); M.jxu:make_child_of(M.a, M.b)\n"
         "  M.a:set_transform(mat4():set_scale(1e200))\n"
         "end\n"
         "function M.update() if M.far then M.b:set_transform(mat4():set_scale(1e200)) end end\n"
         "return M\n");
  for (const char* name : {"watcher", "idler"})
    module(name, "local M = {}\nfunction M.setup() end\nfunction M.update() end\nreturn M\n");
  const struct {
    std::vector<const char*> modules;
    const char* named;
  } steps[] = {
      {{"builder"}, "builder.update()"},
      {{"builder", "watcher"}, "builder.update() and watcher.update()"},
      {{"builder", "watcher", "idler"}, "builder.update(), watcher.update() and idler.update()"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.named);
    universe.reset(new jx::Universe(folder.path() + "/"));
    for (const char* name : step.modules) universe->loadScript(name);
    universe->update(0.01);
    universe->runScript("package.loaded.builder.far = true");
    EXPECT_EQ("Lua error: after " + std::string(step.named) + " returned, node 1: " + refusal,
              thrown([&] { universe->update(0.01); }));
  }
}

TEST_F(HostTest, NullNodesAndMeshesAreRefused) {
  EXPECT_EQ("Universe::add: no node given", thrown([&] { universe->add(NodePtr()); }));
  EXPECT_EQ("Universe::add: no mesh node given", thrown([&] { universe->add(MeshNodePtr()); }));
  EXPECT_EQ("Universe::addMesh: no mesh given",
            thrown([&] { universe->addMesh(boost::shared_ptr<jx::Mesh>()); }));
  EXPECT_TRUE(universe->nodes().empty());
}

TEST(HostLifetime, DestructionReleasesEveryNodeAndMesh) {
  hosttest::TempFolder f;
  f.write("core/main.lua", hosttest::kCore);
  f.write("m.lua",
          "local M = {}\n"
          "function M.setup() M.kept = jx.node(); M.jxu:add(M.kept) end\n"
          "return M\n");
  NodePtr a(new jx::Node());
  boost::shared_ptr<jx::Mesh> mesh = jx::Mesh::Primitives::Cube();
  boost::weak_ptr<jx::Node> scripted;
  {
    hosttest::Capture out(std::cout);
    jx::Universe u(f.path() + "/");
    u.loadScript("m");
    u.add(a);
    u.addMesh(mesh);
    u.makeChildOf(a, u.meshNodes().front());
    u.update(0.01);
    scripted = u.nodes().front();
  }
  EXPECT_TRUE(scripted.expired());
  EXPECT_EQ(1, a.use_count());
  EXPECT_EQ(1, mesh.use_count());
}

TEST_F(HostTest, DeprecatedMeshListThrowsAString) {
  try {
    universe->meshes();
    FAIL() << "no throw";
  } catch (const char* s) {
    EXPECT_STREQ("Universe::meshes() is deprecated!", s);
  }
}

}  // namespace
