#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"
#include "jx/scene/meshnode.h"
#include "jx/scene/node.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/universe.h"

namespace jx {
namespace bindings {
namespace {

typedef boost::shared_ptr<Node> NodePtr;
typedef boost::shared_ptr<MeshNode> MeshNodePtr;
typedef boost::shared_ptr<Mesh> MeshPtr;

/* Every operation that takes nodes is registered once per holder type.
   Given a meshnode, a shared_ptr<Node> parameter would receive a pointer
   whose deleter holds the script object ("life support") and so must not
   outlive the Lua state; the universe keeps its nodes past that. Taking the
   exact holder and converting here shares ownership properly. */
void addNode(Universe& u, const NodePtr& n) { u.add(notNil(n, "add", "node")); }
void addMeshNode(Universe& u, const MeshNodePtr& n) { u.add(notNil(n, "add", "meshnode")); }
void addMesh(Universe& u, const MeshPtr& m) { u.addMesh(notNil(m, "add_mesh", "mesh")); }

template <class Parent, class Child>
void makeChildOf(Universe& u, const boost::shared_ptr<Parent>& parent,
                 const boost::shared_ptr<Child>& child) {
  u.makeChildOf(NodePtr(notNil(parent, "make_child_of", "parent node")),
                NodePtr(notNil(child, "make_child_of", "child node")));
}

// A copy: a reference would alias the node and dangle after collection.
Mat4 getTransform(const Node& n) { return n.getRelativeTransform(); }
void setTransform(Node& n, const Mat4& m) { n.setRelativeTransform(m); }

void setMesh(MeshNode& n, const MeshPtr& m) { n.setMesh(notNil(m, "set_mesh", "mesh")); }

/* The meshnode constructor, with the nil check before the node exists; the
   rest is what luabind's own constructor registration does. */
void constructMeshNode(const luabind::argument& self, const MeshPtr& m) {
  notNil(m, "meshnode", "mesh");
  luabind::detail::construct<
      MeshNode, MeshNodePtr,
      boost::mpl::vector3<void, const luabind::argument&, const MeshPtr&> >()(self, m);
}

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
      .def("__init", &constructMeshNode)
      .def("setMesh", &setMesh)
      .def("set_mesh", &setMesh)
      .def(tostring(const_self));
}

}  // namespace bindings
}  // namespace jx
