#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "jx/gc/turtle.h"
#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/nativememory.h"

namespace jx {
namespace bindings {
namespace {

using gc::Turtle;
typedef boost::shared_ptr<Mesh> MeshPtr;

/* The overloaded operations get one plain function per script overload.
   Chained calls return the turtle itself, through return_reference_to, so
   the result is the very script object (which keeps the turtle alive).
   What the turtle builds, and the meshes it hands out, are charged to the
   collector (nativememory.h). */
Turtle& addPoint0(Turtle& t) { return t.addPoint(); }
Turtle& addPointN(Turtle& t, int n) { return t.addPoint(n); }
void endCylinder0(Turtle& t, lua_State* L) {
  growing(L, t, [&] { t.endCylinder(); });
}
void endCylinderN(Turtle& t, int n, lua_State* L) {
  growing(L, t, [&] { t.endCylinder(n); });
}
int endCrossSection(Turtle& t, lua_State* L) {
  return growing(L, t, [&] { return t.endCrossSection(); });
}
MeshPtr getMeshAll(Turtle& t, lua_State* L) { return handOut(L, t.getMesh()); }
MeshPtr getMeshOne(Turtle& t, int i, lua_State* L) { return handOut(L, t.getMesh(i)); }

}  // namespace

luabind::scope turtleClass() {
  using namespace luabind;
  return class_<Turtle>("turtle")
    .def(constructor<>())
    .def("move", &Turtle::move, return_reference_to(_1))
    .def("roll", &Turtle::roll, return_reference_to(_1))
    .def("pitch", &Turtle::pitch, return_reference_to(_1))
    .def("yaw", &Turtle::yaw, return_reference_to(_1))
    .def("setFrame", &Turtle::setFrame, return_reference_to(_1))
    .def("set_frame", &Turtle::setFrame, return_reference_to(_1))
    .def("setFrameRel", &Turtle::setFrameRel, return_reference_to(_1))
    .def("set_frame_rel", &Turtle::setFrameRel, return_reference_to(_1))
    .def("setStiffness", &Turtle::setStiffness, return_reference_to(_1))
    .def("set_stiffness", &Turtle::setStiffness, return_reference_to(_1))
    .def("setScale", &Turtle::setScale, return_reference_to(_1))
    .def("set_scale", &Turtle::setScale, return_reference_to(_1))
    .def("setCrossSection", &Turtle::setCrossSection, return_reference_to(_1))
    .def("set_cross_section", &Turtle::setCrossSection, return_reference_to(_1))
    .def("setCarrierMode", &Turtle::setCarrierMode)
    .def("set_carrier_mode", &Turtle::setCarrierMode)
    .def("pushState", &Turtle::pushState, return_reference_to(_1))
    .def("push", &Turtle::pushState, return_reference_to(_1))
    .def("popState", &Turtle::popState, return_reference_to(_1))
    .def("pop", &Turtle::popState, return_reference_to(_1))
    .def("beginCrossSection", &Turtle::beginCrossSection)
    .def("begin_cross_section", &Turtle::beginCrossSection)
    .def("endCrossSection", &endCrossSection)
    .def("end_cross_section", &endCrossSection)
    .def("beginCylinder", &Turtle::beginCylinder)
    .def("begin_cylinder", &Turtle::beginCylinder)
    .def("addPoint", &addPoint0, return_reference_to(_1))
    .def("addPoint", &addPointN, return_reference_to(_1))
    .def("add_point", &addPoint0, return_reference_to(_1))
    .def("add_point", &addPointN, return_reference_to(_1))
    .def("endCylinder", &endCylinder0)
    .def("endCylinder", &endCylinderN)
    .def("end_cylinder", &endCylinder0)
    .def("end_cylinder", &endCylinderN)
    // Getters hand out copies.
    .def("getPosition", &Turtle::getPosition)
    .def("get_position", &Turtle::getPosition)
    .def("getHeading", &Turtle::getHeading)
    .def("get_heading", &Turtle::getHeading)
    .def("getUp", &Turtle::getUp)
    .def("get_up", &Turtle::getUp)
    .def("getFrame", &Turtle::getFrame)
    .def("get_frame", &Turtle::getFrame)
    .def("getMesh", &getMeshAll)
    .def("getMesh", &getMeshOne)
    .def("mesh", &getMeshAll)
    .def("getNumGC", &Turtle::getNumGC)
    .def("getNumEndCaps", &Turtle::getNumEndCaps)
    .def("getEndCap", &Turtle::getEndCap);
}

}  // namespace bindings
}  // namespace jx
