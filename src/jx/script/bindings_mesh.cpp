#include <string>

#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/math/mat4.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/bindings_sets.h"

namespace jx {
namespace bindings {
namespace {

typedef boost::shared_ptr<Mesh> MeshPtr;
typedef Mesh::Primitives P;

MeshPtr load(const std::string& name) { return Mesh::Load(name); }
// Scripts' passes stay within the face limit.
void subdivide(Mesh& m, int n) { m.subdivide(subdivisionPasses(m, n)); }
void smoothSubdivide(Mesh& m, int n) { m.smoothSubdivide(subdivisionPasses(m, n)); }
// Iso takes the function by non-const reference; this copy lives for the call.
MeshPtr iso(int n, luabind::object f) { return P::Iso(n, f); }
VertexSet allVertices(const MeshPtr& m) { return holdingMesh(m, m->selectAllVertices()); }
FaceSet allFaces(const MeshPtr& m) { return holdingMesh(m, m->selectAllFaces()); }

// The factories that exist both as globals and inside jx.mesh.primitives.
luabind::scope factories() {
  using luabind::def;
  return
    def("cube", &P::Cube),
    def("tetrahedron", &P::Tetrahedron),
    def("octahedron", &P::Octahedron),
    def("dodecahedron", &P::Dodecahedron),
    def("icosahedron", &P::Icosahedron),
    def("sphere", &P::Sphere),
    def("cone", &P::Cone),
    def("cylinder", &P::Cylinder);
}

}  // namespace

/* The mesh class is registered once with all its rows, the ones that hand
   out vertices and faces included. */
luabind::scope meshClasses() {
  using namespace luabind;
  return
    class_<Mesh, MeshPtr>("mesh")
      .def("sync", &Mesh::sync)
      .def("subdivide", &subdivide)
      .def("smoothSubdivide", &smoothSubdivide)
      .def("smooth_subdivide", &smoothSubdivide)
      .def("applyTransform", &Mesh::applyTransform)
      .def("apply_transform", &Mesh::applyTransform)
      .def("clone", &Mesh::clone)
      .def("selectAllVertices", &allVertices)
      .def("select_all_vertices", &allVertices)
      .def("selectAllFaces", &allFaces)
      .def("select_all_faces", &allFaces)
      .def("selectRandomVertex", &Mesh::selectRandomVertex)
      .def("select_random_vertex", &Mesh::selectRandomVertex)
      .def("selectRandomFace", &Mesh::selectRandomFace)
      .def("select_random_face", &Mesh::selectRandomFace)
      .def(tostring(const_self))
      .scope[
        def("load", &load),
        // No iso here: it exists only as a global.
        class_<P>("primitives").scope[factories()]
      ];
}

luabind::scope primitiveFactories() {
  return factories(), luabind::def("iso", &iso);
}

}  // namespace bindings
}  // namespace jx
