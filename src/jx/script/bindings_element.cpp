/* The element handles, cursors and element sets, and the mesh operators. */

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/binding/count_argument.h"
#include "jx/math/vec3.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshlimits.h"
#include "jx/mesh/meshoperators.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/grows.h"

namespace jx {
namespace bindings {
namespace {

typedef boost::shared_ptr<Mesh> MeshPtr;
typedef boost::shared_ptr<VertexProxy> VertexPtr;
typedef boost::shared_ptr<FaceProxy> FacePtr;

/* The counts and indices scripts give (count_argument.h). An extrusion of
   no ring would cut nothing loose; ring 0 is the vertex itself. */
constexpr char kCorner[] = "a corner index", kEdge[] = "an edge index", kWidth[] = "a width",
               kDistance[] = "an edge distance";
typedef Count<0, 2, kCorner> Corner;
typedef Count<0, 2, kEdge> Edge;
typedef Count<1, kNoHighest, kWidth> Width;
typedef Count<0, kNoHighest, kDistance> Distance;

// isValid is the base template's, which luabind does not know.
bool vertexValid(const VertexProxy& v) { return v.isValid(); }
bool faceValid(const FaceProxy& f) { return f.isValid(); }

void setPosV(VertexProxy& v, const Vec3& p) { v.setPos(p); }
void setPosXYZ(VertexProxy& v, double x, double y, double z) { v.setPos(x, y, z); }
void setColourV(VertexProxy& v, const Vec3& c) { v.setColour(c); }
void setColourRGB(VertexProxy& v, double r, double g, double b) { v.setColour(r, g, b); }
VertexPtr corner(const FaceProxy& f, Corner i) { return f.getV(i); }

/* The iteration state of one read of all, verts or faces. It holds the set,
   and the set its mesh (bindings_sets.h), so both live as long as the
   iterator, whatever the script keeps. */
template <class List>
struct Walk {
  boost::shared_ptr<List> set;
  typename List::const_iterator at;
};

template <class List>
int walkNext(lua_State* L) {
  Walk<List>* w = static_cast<Walk<List>*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!w->set || w->at == w->set->end()) {
    lua_pushnil(L);
    return 1;
  }
  // A handle is refused its room (jx/binding/lua_heap.h) by a C++
  // exception, which must not cross Lua's frames: it is raised as a Lua
  // error once out of the catch, with nothing left to free.
  bool refused = false;
  char why[128];
  try {
    luabind::detail::convert_to_lua(L, *w->at);
  } catch (const std::exception& e) {
    refused = true;
    std::snprintf(why, sizeof why, "%s", e.what());
  }
  if (refused) {
    lua_pushstring(L, why);
    return lua_error(L);
  }
  ++w->at;
  return 1;
}

/* A finalizer that runs later in the same collection may still call the
   walk: it is left without a set, at its end. */
template <class List>
int walkFree(lua_State* L) {
  static_cast<Walk<List>*>(lua_touserdata(L, 1))->set.reset();
  return 0;
}

/* A function for Lua's generic for: each call gives the next handle, then
   nil. */
template <class List>
luabind::object iterate(const boost::shared_ptr<List>& set, lua_State* L) {
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, &walkFree<List>);
  lua_setfield(L, -2, "__gc");
  void* memory = lua_newuserdata(L, sizeof(Walk<List>));
  new (memory) Walk<List>{set, set->begin()};
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, &walkNext<List>, 1);
  luabind::object f(luabind::from_stack(L, -1));
  lua_pop(L, 1);
  return f;
}

/* Operators take the script's handle as a plain copy, and the cursor too.
   What they will take is first held against the universe's memory budget;
   what they add to the mesh, and the sets they hand out, are charged to
   the collector (grows.h). */
void extrudePlain(const MeshPtr& m, const VertexPtr& v, Width width, const Vec3& d, double magnitude, Grows g) {
  g.grow(*m, extrudeBytes(*m), [&] { extrude(m.get(), *v, width, d, magnitude); });
}
void extrudeProjecting(const MeshPtr& m, const VertexPtr& v, Width width, const Vec3& d, double magnitude,
                       double scale, Grows g) {
  g.grow(*m, extrudeBytes(*m), [&] { extrude(m.get(), *v, width, d, magnitude, scale); });
}
void extrudeAlongNormal(const MeshPtr& m, const VertexPtr& v, double magnitude, Grows g) {
  g.grow(*m, extrudeBytes(*m), [&] { extrude(m.get(), *v, magnitude); });
}
void split(const MeshPtr& m, const Pos& p, Grows g) {
  g.grow(*m, splitBytes(*m), [&] { splitEdge(m.get(), p); });
}
/* A ring query walks first, within what the whole mesh could take, and
   asks for its handles once it knows how many, before it makes them. */
template <RingPick Pick>
VertexSet ringQuery(const MeshPtr& m, const VertexPtr& v, Distance n, Grows g) {
  return g.makeSet(m, ringQueryBytes(*m, Pick == RingPick::Loop), [&](const MemoryGate& gate) {
    const std::vector<VertexImpl*> picked = ringVertices(m.get(), *v, n, Pick);
    gate.admit(double(picked.size()) * setEntryBytes<VertexList>());
    return handlesOf(m.get(), picked);
  });
}
}  // namespace

luabind::scope elementClasses() {
  using namespace luabind;
  return
    class_<VertexProxy, VertexPtr>("vertex")
      .def("getPos", &VertexProxy::getPos)
      .def("get_pos", &VertexProxy::getPos)
      .def("setPos", &setPosV)
      .def("setPos", &setPosXYZ)
      .def("set_pos", &setPosV)
      .def("set_pos", &setPosXYZ)
      .property("p", &VertexProxy::getPos, &setPosV)
      .def("getN", &VertexProxy::getN)
      .def("get_n", &VertexProxy::getN)
      .property("n", &VertexProxy::getN)
      .def("calculateNormal", &VertexProxy::calculateNormal)
      .def("calculate_normal", &VertexProxy::calculateNormal)
      .def("getColour", &VertexProxy::getColour)
      .def("get_colour", &VertexProxy::getColour)
      .def("setColour", &setColourV)
      .def("setColour", &setColourRGB)
      .def("set_colour", &setColourV)
      .def("set_colour", &setColourRGB)
      .property("c", &VertexProxy::getColour, &setColourV)
      .def("setUV", &VertexProxy::setUV)
      .def("set_uv", &VertexProxy::setUV)
      .def("getAdjacentFace", &VertexProxy::getAdjacentFace)
      .def("get_adjacent_face", &VertexProxy::getAdjacentFace)
      .property("valid", &vertexValid)
      .def(const_self == const_self)
      .def(tostring(const_self)),
    class_<FaceProxy, FacePtr>("face")
      .def("getN", &FaceProxy::getN)
      .def("get_n", &FaceProxy::getN)
      .property("n", &FaceProxy::getN)
      .def("calculateNormal", &FaceProxy::calculateNormal)
      .def("calculate_normal", &FaceProxy::calculateNormal)
      .def("v", &corner)
      .def("getV", &corner)
      .property("valid", &faceValid)
      .def(const_self == const_self)
      .def(tostring(const_self)),
    class_<Pos>("pos")
      .def(constructor<FacePtr, Edge, VertexPtr>())
      .def(constructor<FacePtr, VertexPtr>())
      .def(constructor<const Pos&>())
      .def("flipV", &Pos::flipV)
      .def("flip_v", &Pos::flipV)
      .def("flipE", &Pos::flipE)
      .def("flip_e", &Pos::flipE)
      .def("flipF", &Pos::flipF)
      .def("flip_f", &Pos::flipF)
      .property("v", &Pos::getV)
      .property("e", &Pos::getE)
      .property("f", &Pos::getF)
      .def(const_self == const_self)
      .def(tostring(const_self));
}

luabind::scope setClasses() {
  using namespace luabind;
  return
    class_<VertexList, VertexSet>("vertexset")
      .property("all", &iterate<VertexList>)
      .property("verts", &iterate<VertexList>),
    class_<FaceList, FaceSet>("faceset")
      .property("all", &iterate<FaceList>)
      .property("faces", &iterate<FaceList>);
}

luabind::scope meshOperators() {
  using luabind::def;
  return
    def("_extrude", &extrudePlain),
    def("_extrude", &extrudeProjecting),
    def("_extrude", &extrudeAlongNormal),
    def("splitEdge", &split),
    def("split_edge", &split),
    def("nloop", &ringQuery<RingPick::Loop>),
    def("getVerticesWithinDistance", &ringQuery<RingPick::AllRings>),
    def("getVerticesAtDistance", &ringQuery<RingPick::LastRing>);
}

}  // namespace bindings
}  // namespace jx
