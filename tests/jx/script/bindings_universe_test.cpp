// The bindings inside a real universe: the universe class that scripts get
// as jxu, nodes and mesh nodes crossing into the scene graph, the command
// list of the core module against what is registered, and two examples.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/script/universe.h"
#include "jx/script/bindings_lua.h"
#include "jx/script/interface_walk.h"

namespace {

// The folder of this test binary, where core/ and scripts/ are staged.
std::string exeFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

class InUniverse : public ::testing::Test {
protected:
  InUniverse() : u(new jx::Universe(exeFolder() + "/")), L(u->luaState()) {
    u->runScript("");  // sets the global jxu
  }

  std::unique_ptr<jx::Universe> u;
  lua_State* L;
};

TEST_F(InUniverse, UniverseClass) {
  jxtest::checkCases(L, {
    {"jxu.t = 5", "error: property 't' is read only", false},
    {"return jxu.t, jxu:time()", "0 0", false},
    {"return tostring(jxu)", "universe 0x", true},
    {"jxu:add_mesh(cube()) jxu:addMesh(sphere()) jxu:add(jx.node()) jxu:add(jx.meshnode(cube())) return 'ok'", "ok", false},
    // Nil is refused where a node or mesh is expected.
    {"jxu:add_mesh(nil)", "error: No matching overload found, candidates:\n", true},
    {"jxu:add(nil)", "error: ", true},
    {"jxu:make_child_of(nil, jx.node())", "error: ", true},
    // Nodes never added to this universe: the universe's own error passes through.
    {"local a = jx.node() jxu:add(a) jxu:make_child_of(a, jx.meshnode(cube()))",
     "error: std::runtime_error: 'make_child_of: the child node has not been added to this universe'", false},
    {"local a = jx.node() jxu:add(a) jxu:makeChildOf(jx.node(), a)",
     "error: std::runtime_error: 'makeChildOf: the parent node has not been added to this universe'", false},
  });
  u->update(0.25);
  EXPECT_EQ(jxtest::runLua(L, "return jxu.t, jxu:time()"), "0.25 0.25");
  EXPECT_EQ(u->meshNodes().size(), 3u);  // the node of each add_mesh, then the meshnode
  EXPECT_EQ(u->nodes().size(), 6u);      // those, the node, and the two nodes a
}

/* Each of the four registrations of make_child_of reaches the graph. */
TEST_F(InUniverse, MakeChildOfTakesEveryPairing) {
  ASSERT_EQ(jxtest::runLua(L,
    "local a, b = jx.node(), jx.meshnode(cube())\n"
    "local c, d, e, f = jx.node(), jx.meshnode(cube()), jx.meshnode(cube()), jx.node()\n"
    "for _, n in ipairs({a, b, c, d, e, f}) do jxu:add(n) end\n"
    "jxu:make_child_of(a, c)\n"  // node, node
    "jxu:make_child_of(b, d)\n"  // meshnode, meshnode
    "jxu:makeChildOf(a, e)\n"    // node, meshnode
    "jxu:makeChildOf(b, f)\n"    // meshnode, node
    "b:set_transform(mat4():set_translate(1, 0, 0))\n"
    "return 'ok'"), "ok");
  u->update(0.01);
  std::vector<jx::Node*> n;
  for (auto& p : u->nodes()) n.push_back(p.get());
  ASSERT_EQ(n.size(), 6u);
  EXPECT_EQ(n[2]->mParent, n[0]);
  EXPECT_EQ(n[3]->mParent, n[1]);
  EXPECT_EQ(n[4]->mParent, n[0]);
  EXPECT_EQ(n[5]->mParent, n[1]);
  EXPECT_EQ(n[3]->getCompoundTransform().get(0, 3), 1);
  EXPECT_EQ(n[5]->getCompoundTransform().get(0, 3), 1);
  EXPECT_EQ(n[4]->getCompoundTransform().get(0, 3), 0);
}

TEST_F(InUniverse, NodesOutliveTheirScriptObjects) {
  jxtest::runLua(L, "local n = jx.meshnode(cube()) jxu:add(n) n:set_transform(mat4():set_scale(3))");
  jxtest::runLua(L, "collectgarbage() collectgarbage()");
  u->update(0.01);
  ASSERT_EQ(u->meshNodes().size(), 1u);
  EXPECT_EQ(u->meshNodes().front()->getCompoundTransform().get(1, 1), 3);
  EXPECT_TRUE(u->meshNodes().front()->mMesh);
}

/* Every name the interface registers has a row in the command list, under the
   category of its class for members, and every row names something that
   exists. */
TEST_F(InUniverse, CommandListCoversTheInterface) {
  const jx::Universe::CommandList list = u->commandListByCategory();
  std::set<std::pair<std::string, std::string> > rows;
  std::set<std::string> names;
  for (const auto& c : list) {
    const std::string& category = c.get<0>();
    const std::string& name = c.get<1>();
    const std::string& doc = c.get<2>();
    EXPECT_TRUE(rows.insert(std::make_pair(category, name)).second) << "twice: " << category << " " << name;
    names.insert(name);
    EXPECT_FALSE(doc.empty()) << name;
    EXPECT_EQ(doc.find('\n'), std::string::npos) << name;
  }

  // What the state holds: class members as (class name, member) and the
  // paths of globals, of the members of jx and of the functions and classes
  // kept in classes ("jx.mesh.load"). Constructors and operators ("__"
  // names) have no rows; members copied in from a base are listed there.
  std::set<std::pair<std::string, std::string> > members;
  std::set<std::string> paths = {"jxu"};  // set by the universe, listed for scripts
  jxtest::InterfaceWalk walk;
  walk.value = [&](const std::string& path, int) {
    if (path.compare(path.rfind('.') + 1, 2, "__") != 0) paths.insert(path);
  };
  walk.member = [&](luabind::detail::class_rep* crep, const std::string& key, int, bool inherited) {
    if (key.compare(0, 2, "__") != 0 && !inherited) members.insert(std::make_pair(std::string(crep->name()), key));
  };
  jxtest::walkInterface(L, walk);

  std::string unlisted, unknown;
  for (const auto& m : members)
    if (!rows.count(m)) unlisted += m.first + ": " + m.second + "\n";
  for (const auto& p : paths)
    if (!names.count(p)) unlisted += p + "\n";
  for (const auto& r : rows)
    if (!members.count(r) && !paths.count(r.second)) unknown += r.first + ": " + r.second + "\n";
  EXPECT_EQ(unlisted, "") << "registered but not in the command list";
  EXPECT_EQ(unknown, "") << "in the command list but not registered";
}

TEST(IntroExample, LoadsAndMovesItsNodesFor100Steps) {
  jx::Universe u(exeFolder() + "/");
  u.addScriptDirectory(exeFolder() + "/scripts/ex/basic/?.lua");
  ASSERT_NO_THROW(u.loadScript("intro_ex"));
  ASSERT_GE(u.meshNodes().size(), 3u);

  u.update(0.01);
  std::vector<jx::Mat4> first;
  for (auto& n : u.meshNodes()) first.push_back(n->getCompoundTransform());
  for (int i = 1; i < 100; ++i) ASSERT_NO_THROW(u.update(0.01));
  size_t k = 0;
  for (auto& n : u.meshNodes()) {
    EXPECT_TRUE(n->mMesh);
    EXPECT_NE(n->getCompoundTransform(), first[k]) << "mesh node " << k << " did not move";
    ++k;
  }
  EXPECT_NEAR(u.time(), 1.0, 1e-9);
}

}  // namespace

TEST(ExtrudeExample, KeepsItsTipHandlesFor100Steps) {
  jx::Universe u(exeFolder() + "/");
  u.addScriptDirectory(exeFolder() + "/scripts/ex/mesh/?.lua");
  ASSERT_NO_THROW(u.loadScript("extrude_ex"));
  ASSERT_EQ(1u, u.meshNodes().size());
  const jx::MeshImpl& m = *u.meshNodes().front()->mMesh->_impl();
  lua_State* L = u.luaState();
  const std::string tips = "local s = '' for _, t in ipairs(package.loaded.extrude_ex.tips) do\n"
                           "  s = s .. tostring(t.v.valid) .. ' ' .. string.format('%.9f ', distance(t.v.p, t.base))\n"
                           "end return s";
  const std::string first = jxtest::runLua(L, tips);
  for (int i = 0; i < 100; ++i) ASSERT_NO_THROW(u.update(0.01));
  const std::string last = jxtest::runLua(L, tips);
  EXPECT_NE(first, last) << "the tips moved";
  for (const std::string& s : {first, last}) {
    size_t valid = 0;
    for (size_t at = s.find("true "); at != std::string::npos; at = s.find("true ", at + 1)) ++valid;
    EXPECT_EQ(6u, valid) << s;
    EXPECT_EQ(std::string::npos, s.find("false")) << s;
  }

  // Closed and of genus 0 (F = 2V - 4) after six spikes, the boss and the
  // splits, which leave two deleted slots each.
  EXPECT_EQ(2 * m.vn - 4, m.fn);
  const size_t deleted = m.face.size() - static_cast<size_t>(m.fn);
  EXPECT_EQ(6u, deleted);
  EXPECT_GT(m.vn, 642 + 6 * 5);
  for (const jx::FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    for (int i = 0; i < 3; ++i) EXPECT_NE(&f, f.cFFp(i)) << "no border";
  }
}
