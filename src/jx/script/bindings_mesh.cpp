#include <string>

#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/binding/file_name_argument.h"
#include "jx/binding/refusal.h"
#include "jx/binding/count_argument.h"
#include "jx/common/costlimits.h"
#include "jx/math/mat4.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/bindings_sets.h"
#include "jx/script/grows.h"

namespace jx {
namespace bindings {
namespace {

typedef boost::shared_ptr<Mesh> MeshPtr;
typedef Mesh::Primitives P;

/* The counts scripts give (count_argument.h). The largest ones are cost
   limits, refused by the commands themselves. A cone of one segment would
   use a ring vertex twice in a face, one of two is flat (its two ring
   points stand opposite: faces of no area, normals of no length), and one
   of none is no solid; a grid of one sample would put it at no number. */
constexpr char kSegments[] = "a segment count", kPasses[] = "a pass count", kGridSize[] = "a grid size";
typedef Count<3, kNoHighest, kSegments, limits::kMaxConeSegments> Segments;
typedef Count<0, kNoHighest, kPasses> Passes;
typedef Count<2, kNoHighest, kGridSize, limits::kMaxIsoGrid> GridSize;

/* Every mesh made for a script, and what a pass adds to one, is held
   against the universe's memory budget first and then charged to the
   collector (grows.h). */
MeshPtr load(const std::string& name, Grows g) {
  const std::string& file = fileNameArgument(g.state(), name);
  return g.make(0, [&](const MemoryGate& gate) { return Mesh::Load(file, &gate); });
}
MeshPtr clone(const Mesh& m, Grows g) {
  return g.make(m._claim(), cloneBytes(m), [&] { return m.clone(); });
}
// Scripts' passes stay within the face limit.
void subdivide(Mesh& m, Passes n, Grows g) {
  const int passes = subdivisionPasses(m, n);
  g.grow(m, subdivisionBytes(m, passes), [&] { m.subdivide(passes); });
}
// The mesh names its refusals by one spelling; a script that called the
// other reads the name it wrote (refusal.h).
void smoothSubdivide(Mesh& m, Passes n, Grows g) {
  const int passes = subdivisionPasses(m, n);
  g.grow(m, subdivisionBytes(m, passes),
         [&] { asCalled(g.state(), "smoothSubdivide", [&] { m.smoothSubdivide(passes); }); });
}
void applyTransform(Mesh& m, const Mat4& t, lua_State* L) {
  asCalled(L, "applyTransform", [&] { m.applyTransform(t); });
}
// Iso takes the function by non-const reference; this copy lives for the call.
MeshPtr iso(GridSize n, luabind::object f, Grows g) {
  return g.make(0, [&](const MemoryGate& gate) { return P::Iso(n, f, &gate); });
}
VertexSet allVertices(const MeshPtr& m, Grows g) {
  return g.makeSet(m, selectionBytes(*m, false, setEntryBytes<VertexList>()), [&] { return m->selectAllVertices(); });
}
FaceSet allFaces(const MeshPtr& m, Grows g) {
  return g.makeSet(m, selectionBytes(*m, true, setEntryBytes<FaceList>()), [&] { return m->selectAllFaces(); });
}
// A count past the limit is left to the cone's own refusal, which names it.
double coneBytes(int n) {
  return n >= 0 && n <= limits::kMaxConeSegments ? double(n) * limits::kConeBytesPerSegment : 0;
}
MeshPtr cone(double r1, double r2, Segments n, Grows g) {
  return g.make(coneBytes(n), [&] { return P::Cone(r1, r2, n); });
}
MeshPtr cylinder(Segments n, Grows g) {
  return g.make(coneBytes(n), [&] { return P::Cylinder(n); });
}

// The factories that exist both as globals and inside jx.mesh.primitives.
luabind::scope factories() {
  using luabind::def;
  return
    def("cube", &Fixed<&P::Cube, limits::kFixedMeshBytes>::call),
    def("tetrahedron", &Fixed<&P::Tetrahedron, limits::kFixedMeshBytes>::call),
    def("octahedron", &Fixed<&P::Octahedron, limits::kFixedMeshBytes>::call),
    def("dodecahedron", &Fixed<&P::Dodecahedron, limits::kFixedMeshBytes>::call),
    def("icosahedron", &Fixed<&P::Icosahedron, limits::kFixedMeshBytes>::call),
    def("sphere", &Fixed<&P::Sphere, limits::kFixedMeshBytes>::call),
    def("cone", &cone),
    def("cylinder", &cylinder);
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
      .def("applyTransform", &applyTransform)
      .def("apply_transform", &applyTransform)
      .def("clone", &clone)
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
