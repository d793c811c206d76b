#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/binding/refusal.h"
#include "jx/common/costlimits.h"
#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"
#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/grows.h"
#include "jx/script/universe.h"

namespace jx {
namespace bindings {
namespace {

typedef boost::shared_ptr<Node> NodePtr;
typedef boost::shared_ptr<MeshNode> MeshNodePtr;
typedef boost::shared_ptr<Mesh> MeshPtr;

/* Every operation that takes nodes is registered once per holder type:
   luabind matches a shared_ptr parameter only to a script object holding
   exactly that shared_ptr, so a meshnode does not match shared_ptr<Node>.
   (Its converter for base holders, luabind/shared_ptr_converter.hpp, is not
   used: it would keep such pointers alive through the Lua state, which dies
   before the universe's graph, and would let nil through as a null pointer.)
   Nil matches no holder, so no null node or mesh gets this far. */

/* The universe keeps every node and edge its scripts add until it closes,
   the node itself when the script lets go of it: the scene grows with each
   add, also of a node added before, without Lua's heap growing at all. So
   each add is held against the universe's memory budget by the figures of
   the cost limits, and the scene's claim holds them all (grows.h). */
template <class Op>
void addToScene(double bytes, Grows g, Op op) {
  if (MemoryBudget* b = memoryBudget(g.state()))
    g.growBy(b->sceneClaim(), bytes, op);
  else
    op();
}

// A node comes with its edge from the root.
constexpr double kAddBytes = limits::kSceneBytesPerNode + limits::kSceneBytesPerEdge;
void addNode(Universe& u, const NodePtr& n, Grows g) {
  addToScene(kAddBytes, g, [&] { u.add(n); });
}
void addMeshNode(Universe& u, const MeshNodePtr& n, Grows g) {
  addToScene(kAddBytes, g, [&] { u.add(n); });
}
void addMesh(Universe& u, const MeshPtr& m, Grows g) {
  addToScene(kAddBytes, g, [&] { u.addMesh(m); });
}

// The universe's refusals say makeChildOf; make_child_of reads its own name.
template <class Parent, class Child>
void makeChildOf(Universe& u, const boost::shared_ptr<Parent>& parent, const boost::shared_ptr<Child>& child,
                 Grows g) {
  addToScene(limits::kSceneBytesPerEdge, g,
             [&] { asCalled(g.state(), "makeChildOf", [&] { u.makeChildOf(NodePtr(parent), NodePtr(child)); }); });
}

// A copy: a reference would alias the node and dangle after collection.
Mat4 getTransform(const Node& n) { return n.getRelativeTransform(); }
void setTransform(Node& n, const Mat4& m) { n.setRelativeTransform(m); }

void setMesh(MeshNode& n, const MeshPtr& m) { n.setMesh(m); }

}  // namespace

luabind::scope universeClass() {
  using namespace luabind;
  return class_<Universe>("universe")
    .def("addMesh", &addMesh)
    .def("add_mesh", &addMesh)
    .def("add", &addMeshNode)
    .def("add", &addNode)
    .def("makeChildOf", &makeChildOf<Node, Node>)
    .def("makeChildOf", &makeChildOf<MeshNode, MeshNode>)
    .def("makeChildOf", &makeChildOf<Node, MeshNode>)
    .def("makeChildOf", &makeChildOf<MeshNode, Node>)
    .def("make_child_of", &makeChildOf<Node, Node>)
    .def("make_child_of", &makeChildOf<MeshNode, MeshNode>)
    .def("make_child_of", &makeChildOf<Node, MeshNode>)
    .def("make_child_of", &makeChildOf<MeshNode, Node>)
    .def("time", &Universe::time)
    .property("t", &Universe::time)
    .def(tostring(const_self));
}

luabind::scope nodeClasses() {
  using namespace luabind;
  return
    class_<Node, NodePtr>("node")
      .def(constructor<>())
      .def("getTransform", &getTransform)
      .def("get_transform", &getTransform)
      .def("setTransform", &setTransform)
      .def("set_transform", &setTransform)
      .def(tostring(const_self)),
    class_<MeshNode, bases<Node>, MeshNodePtr>("meshnode")
      .def(constructor<const MeshPtr&>())
      .def("setMesh", &setMesh)
      .def("set_mesh", &setMesh)
      .def(tostring(const_self));
}

}  // namespace bindings
}  // namespace jx
