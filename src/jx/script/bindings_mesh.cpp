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
#include "jx/script/memorybudget.h"
#include "jx/script/nativememory.h"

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

/* Every mesh made for a script, and what a pass adds to one, is charged to
   the collector (nativememory.h); what a command will take is first held
   against the universe's memory budget (memorybudget.h). */
MeshPtr load(const std::string& name, lua_State* L) {
  const BudgetGate gate(L);
  return handOut(L, Mesh::Load(fileNameArgument(L, name), &gate));
}
MeshPtr clone(const Mesh& m, lua_State* L) {
  admit(L, cloneBytes(m), m._claim());
  return handOut(L, m.clone());
}
// Scripts' passes stay within the face limit.
void subdivide(Mesh& m, Passes n, lua_State* L) {
  const int passes = subdivisionPasses(m, n);
  admit(L, subdivisionBytes(m, passes), m._claim());
  growing(L, m, [&] { m.subdivide(passes); });
}
// The mesh names its refusals by one spelling; a script that called the
// other reads the name it wrote (refusal.h).
void smoothSubdivide(Mesh& m, Passes n, lua_State* L) {
  const int passes = subdivisionPasses(m, n);
  admit(L, subdivisionBytes(m, passes), m._claim());
  asCalled(L, "smoothSubdivide", [&] { growing(L, m, [&] { m.smoothSubdivide(passes); }); });
}
void applyTransform(Mesh& m, const Mat4& t, lua_State* L) {
  asCalled(L, "applyTransform", [&] { m.applyTransform(t); });
}
// Iso takes the function by non-const reference; this copy lives for the call.
MeshPtr iso(GridSize n, luabind::object f, lua_State* L) {
  const BudgetGate gate(L);
  return handOut(L, P::Iso(n, f, &gate));
}
VertexSet allVertices(const MeshPtr& m, lua_State* L) {
  admit(L, selectionBytes(*m, false, setEntryBytes<VertexList>()), m->_claim());
  return handOutSet(L, m, m->selectAllVertices());
}
FaceSet allFaces(const MeshPtr& m, lua_State* L) {
  admit(L, selectionBytes(*m, true, setEntryBytes<FaceList>()), m->_claim());
  return handOutSet(L, m, m->selectAllFaces());
}
// A count past the limit is left to the cone's own refusal, which names it.
double coneBytes(int n) {
  return n >= 0 && n <= limits::kMaxConeSegments ? double(n) * limits::kConeBytesPerSegment : 0;
}
MeshPtr cone(double r1, double r2, Segments n, lua_State* L) {
  admit(L, coneBytes(n));
  return handOut(L, P::Cone(r1, r2, n));
}
MeshPtr cylinder(Segments n, lua_State* L) {
  admit(L, coneBytes(n));
  return handOut(L, P::Cylinder(n));
}

// The factories that exist both as globals and inside jx.mesh.primitives.
luabind::scope factories() {
  using luabind::def;
  return
    def("cube", &Charged<&P::Cube>::call),
    def("tetrahedron", &Charged<&P::Tetrahedron>::call),
    def("octahedron", &Charged<&P::Octahedron>::call),
    def("dodecahedron", &Charged<&P::Dodecahedron>::call),
    def("icosahedron", &Charged<&P::Icosahedron>::call),
    def("sphere", &Charged<&P::Sphere>::call),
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
