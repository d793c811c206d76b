// Objects that outlive the universe whose script made them: kept by native
// code (the shell, the view), handed to a second universe, or met again
// after a reload (which is a new universe). None of them may lead to memory
// of the universe that is gone; what can no longer work is refused.

#include "host_support.h"

#include <functional>
#include <list>

#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>

#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings_lua.h"

namespace {

using hosttest::TempFolder;
using jx::Mat4;
typedef boost::shared_ptr<jx::Node> NodePtr;
typedef boost::shared_ptr<jx::MeshNode> MeshNodePtr;
typedef boost::shared_ptr<jx::VertexProxy> VertexPtr;
typedef boost::shared_ptr<jx::FaceProxy> FacePtr;

// A module whose setup builds a parent and a mesh-node child, and keeps a
// mesh that only the script holds, with a handle and a cursor of it, and a
// set of a second mesh (which the set holds).
const char* const kScene =
    "local M = {}\n"
    "function M.setup()\n"
    "  M.parent, M.child = jx.node(), jx.meshnode(sphere())\n"
    "  M.jxu:add(M.parent); M.jxu:add(M.child)\n"
    "  M.jxu:make_child_of(M.parent, M.child)\n"
    "  M.parent:set_transform(mat4():set_translate(1, 0, 0))\n"
    "  M.own = cube()\n"
    "  for f in M.own:select_all_faces().all do M.face = f break end\n"
    "  M.vertex = M.face:v(0)\n"
    "  M.pos = jx.pos(M.face, 0, M.vertex)\n"
    "  M.set = cube():select_all_vertices()\n"
    "end\n"
    "function M.update(dt) M.parent:set_transform(mat4():set_translate(0, 2, 0)) end\n"
    "return M\n";

class Stale : public ::testing::Test {
protected:
  void SetUp() override {
    folder.write("core/main.lua", hosttest::kCore);
    folder.write("scene.lua", kScene);
  }
  std::unique_ptr<jx::Universe> universe() { return std::unique_ptr<jx::Universe>(new jx::Universe(folder.path() + "/")); }
  // The module's field, as native code would take it.
  template <class T>
  static T field(jx::Universe& u, const char* name) {
    luabind::object m = luabind::globals(u.luaState())["package"]["loaded"]["scene"];
    return luabind::object_cast<T>(m[name]);
  }

  TempFolder folder;
};

const char* kindOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const char* s) {
    return s;
  }
  return "no throw";
}

/* What native code kept of a destroyed universe: nodes have no parent link
   into it, meshes that nodes or sets hold are whole, handles and cursors of
   a mesh that only its script held refuse every read, and the same objects
   work in the next universe. */
TEST_F(Stale, NativeHoldersOutliveTheUniverse) {
  std::list<MeshNodePtr> shown;  // what the view holds while it draws
  NodePtr parent;
  VertexPtr vertex;
  FacePtr face;
  std::unique_ptr<jx::Pos> pos;
  jx::VertexSet set;
  {
    std::unique_ptr<jx::Universe> u = universe();
    u->loadScript("scene");
    u->update(0.01);
    shown = u->meshNodes();
    parent = field<NodePtr>(*u, "parent");
    ASSERT_EQ(parent.get(), shown.front()->mParent);
    vertex = field<VertexPtr>(*u, "vertex");
    face = field<FacePtr>(*u, "face");
    pos.reset(new jx::Pos(field<jx::Pos>(*u, "pos")));
    set = field<jx::VertexSet>(*u, "set");
    ASSERT_TRUE(vertex->isValid());
  }
  const MeshNodePtr child = shown.front();
  EXPECT_EQ(nullptr, child->mParent);
  EXPECT_EQ(nullptr, parent->mParent);  // its link was the root's
  EXPECT_EQ(Mat4().setTranslate(0, 2, 0), child->getCompoundTransform());
  ASSERT_TRUE(child->mMesh);
  EXPECT_EQ(child->mMesh->_impl()->fn, 1280);
  child->mMesh->sync();

  EXPECT_FALSE(vertex->isValid());
  EXPECT_FALSE(face->isValid());
  EXPECT_STREQ(jx::kMeshGone, kindOf([&] { vertex->getPos(); }));
  EXPECT_STREQ(jx::kMeshGone, kindOf([&] { vertex->getAdjacentFace(); }));
  EXPECT_STREQ(jx::kMeshGone, kindOf([&] { face->getV(0); }));
  EXPECT_STREQ(jx::kStalePos, kindOf([&] { pos->flipF(); }));
  EXPECT_STREQ(jx::kStalePos, kindOf([&] { pos->getV(); }));
  // The set kept its mesh.
  ASSERT_EQ(8u, set->size());
  for (const VertexPtr& v : *set) EXPECT_TRUE(v->isValid());

  // The next universe takes the nodes in; they follow its graph alone.
  std::unique_ptr<jx::Universe> next = universe();
  next->add(parent);
  next->add(child);
  next->makeChildOf(parent, child);
  parent->setRelativeTransform(Mat4().setTranslate(0, 0, 3));
  next->update(0.01);
  EXPECT_EQ(parent.get(), child->mParent);
  EXPECT_EQ(Mat4().setTranslate(0, 0, 3), child->getCompoundTransform());
}

/* A node in two universes at once: when the one whose sort linked it last
   goes, the other one's steps must not follow that link. */
TEST_F(Stale, NodeSharedByTwoUniverses) {
  std::unique_ptr<jx::Universe> a = universe(), b = universe();
  NodePtr shared(new jx::Node());
  b->add(shared);
  b->update(0.01);
  {
    NodePtr parent(new jx::Node());
    parent->setRelativeTransform(Mat4().setScale(2));
    a->add(parent);
    a->add(shared);
    a->makeChildOf(parent, shared);
    a->update(0.01);
    ASSERT_EQ(parent.get(), shared->mParent);
  }
  a.reset();  // the parent goes with it
  EXPECT_EQ(nullptr, shared->mParent);
  shared->setRelativeTransform(Mat4().setTranslate(1, 1, 1));
  b->update(0.01);
  EXPECT_EQ(Mat4().setTranslate(1, 1, 1), shared->getCompoundTransform());
}

/* A script of a second universe given the objects of the first: once the
   first is gone, what they point into is refused as a script error, and the
   nodes and meshes they hold still work. */
TEST_F(Stale, SecondUniverseScriptsMeetObjectsOfTheFirst) {
  std::unique_ptr<jx::Universe> first = universe(), second = universe();
  first->loadScript("scene");
  lua_State* L = second->luaState();
  second->runScript("");  // sets jxu
  // Each crosses as the native object, made anew in the second state.
  luabind::object globals = luabind::globals(L);
  globals["vertex"] = field<VertexPtr>(*first, "vertex");
  globals["face"] = field<FacePtr>(*first, "face");
  globals["set"] = field<jx::VertexSet>(*first, "set");
  globals["parent"] = field<NodePtr>(*first, "parent");
  globals["child"] = field<MeshNodePtr>(*first, "child");
  globals["pos"] = field<jx::Pos>(*first, "pos");
  first.reset();

  jxtest::checkCases(L, {
    {"return vertex.valid, face.valid", "false false", false},
    {"return vertex:get_pos()", "error: c-string: 'Accessing a handle whose mesh no longer exists'", false},
    {"vertex:set_colour(1, 0, 0)", "error: c-string: 'Accessing a handle whose mesh no longer exists'", false},
    {"return face:v(0)", "error: c-string: 'Accessing a handle whose mesh no longer exists'", false},
    {"pos:flip_v()", "error: c-string: 'Stale pos: make it again from handles'", false},
    {"return pos.f", "error: c-string: 'Stale pos: make it again from handles'", false},
    {"return jx.pos(face, vertex)", "error: c-string: 'Accessing a handle whose mesh no longer exists'", false},
    {"local n = 0 for v in set.all do n = n + (v.valid and 1 or 0) end return n", "8", false},
    {"jxu:add(parent) jxu:add(child) jxu:make_child_of(parent, child) return 'ok'", "ok", false},
    {"child:set_mesh(cube()) child:set_transform(mat4():set_scale(2)) return 'ok'", "ok", false},
    {"collectgarbage() collectgarbage() return 'ok'", "ok", false},
  });
  second->update(0.01);
  ASSERT_EQ(1u, second->meshNodes().size());
  EXPECT_EQ(second->nodes().front().get(), second->meshNodes().front()->mParent);
  EXPECT_EQ(12, second->meshNodes().front()->mMesh->_impl()->fn);
}

/* Reload: the shell destroys the universe and loads the script into a new
   one, while it may still hold the old mesh nodes (a frame being drawn). */
TEST_F(Stale, ReloadWhileTheOldSceneIsHeld) {
  std::unique_ptr<jx::Universe> u = universe();
  u->loadScript("scene");
  for (int i = 0; i < 3; ++i) {
    const std::list<MeshNodePtr> held = u->meshNodes();
    u = universe();
    u->loadScript("scene");
    u->update(0.01);
    for (const MeshNodePtr& n : held) {
      EXPECT_EQ(nullptr, n->mParent);
      EXPECT_EQ(1280, n->mMesh->_impl()->fn);
    }
    ASSERT_EQ(1u, u->meshNodes().size());
    EXPECT_NE(held.front(), u->meshNodes().front());
  }
}

}  // namespace
