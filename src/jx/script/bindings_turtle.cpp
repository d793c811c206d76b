#include <boost/shared_ptr.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "jx/binding/count_argument.h"
#include "jx/binding/integer_argument.h"
#include "jx/binding/refusal.h"
#include "jx/common/costlimits.h"
#include "jx/gc/turtle.h"
#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/script/bindings_detail.h"
#include "jx/script/grows.h"

namespace jx {
namespace gc {

/* A turtle a script's constructor made holds its first profile, the unit
   circle, from the start: claimed and charged there as any object a
   binding hands out (found by luabind's constructor, jx/binding/lua_heap.h). */
void madeByConstructor(lua_State* L, Turtle& t) { bindings::handOut(L, &t); }

}  // namespace gc

namespace bindings {
namespace {

using gc::Turtle;
typedef boost::shared_ptr<Mesh> MeshPtr;

/* A segment's ring count, from 1 to the limit: a segment of none would
   leave its end to the next segment's rings, and the tube short of the
   turtle. */
constexpr char kRings[] = "a ring count";
typedef Count<1, limits::kMaxTubeRings, kRings> Rings;

/* The overloaded operations get one plain function per script overload.
   Chained calls return the turtle itself, through return_reference_to, so
   the result is the very script object (which keeps the turtle alive).
   Counts, indices and modes arrive as script numbers and are refused,
   naming the command, unless whole: the plain conversion would drop a
   fraction without a word. What a command will take is first held against
   the universe's memory budget; what the turtle builds and the meshes it
   hands out are charged to the collector (grows.h). A point takes room
   only when one of the recording's lists has none left: the others, most
   of a tight loop's, change nothing the budget counts. */
Turtle& addPoint0(Turtle& t, Grows g) {
  const std::size_t bytes = t.pointBytes();
  if (!bytes) return t.addPoint();
  return g.grow(t, double(bytes), [&]() -> Turtle& { return t.addPoint(); });
}
Turtle& addPointN(Turtle& t, Rings n, Grows g) {
  const std::size_t bytes = t.pointBytes();
  if (!bytes) return t.addPoint(n);
  return g.grow(t, double(bytes), [&]() -> Turtle& { return t.addPoint(n); });
}
void endCylinder0(Turtle& t, Grows g) {
  g.grow(t, t.endCylinderBytes(), [&] { t.endCylinder(); });
}
void endCylinderN(Turtle& t, Rings n, Grows g) {
  g.grow(t, t.endCylinderBytes(), [&] { t.endCylinder(n); });
}
int endCrossSection(Turtle& t, Grows g) {
  return g.grow(t, t.endCrossSectionBytes(), [&] { return t.endCrossSection(); });
}
// Each push copies the whole recording; a pop gives it back. What the
// turtle holds then is claimed, but not charged to the collector: scripts
// push and pop in tight loops, and a charge for each push would have the
// collector run in proportion to pushes that their pops undo.
Turtle& pushState(Turtle& t, Grows g) {
  return g.growUncharged(t, t.stateBytes(), [&]() -> Turtle& { return t.pushState(); });
}
Turtle& popState(Turtle& t, lua_State* L) {
  t.popState();
  holdOnBudget(L, t._claim(), t.heldBytes());
  return t;
}
// Tubes past the limit are left to the turtle's own refusal, which names it.
double meshBytes(long vertices) {
  return vertices <= limits::kMaxTubeVertices ? double(vertices) * limits::kTubeBytesPerVertex : 0;
}
MeshPtr getMeshAll(Turtle& t, Grows g) {
  return g.make(t._claim(), meshBytes(t.meshVertices()), [&] { return t.getMesh(); });
}
MeshPtr getMeshOne(Turtle& t, lua_Number i, Grows g) {
  const int which = wholeArgument<int>(g.state(), i);
  return g.make(t._claim(), meshBytes(t.meshVertices(which)), [&] { return t.getMesh(which); });
}
int getEndCap(const Turtle& t, lua_Number i, lua_State* L) { return t.getEndCap(wholeArgument<int>(L, i)); }
void setCarrierMode(Turtle& t, lua_Number m, lua_State* L) { t.setCarrierMode(wholeArgument<int>(L, m)); }

/* The turtle names its refusals by the snake_case names; a script that
   called the other one reads the name it wrote (refusal.h). */
Turtle& setFrame(Turtle& t, const Vec3& position, const Vec3& heading, const Vec3& up, lua_State* L) {
  return asCalled(L, "set_frame", [&]() -> Turtle& { return t.setFrame(position, heading, up); });
}
Turtle& setFrameRel(Turtle& t, const Vec3& position, const Vec3& heading, const Vec3& up, lua_State* L) {
  return asCalled(L, "set_frame_rel", [&]() -> Turtle& { return t.setFrameRel(position, heading, up); });
}
Turtle& setStiffness(Turtle& t, double incoming, double outgoing, lua_State* L) {
  return asCalled(L, "set_stiffness", [&]() -> Turtle& { return t.setStiffness(incoming, outgoing); });
}
Turtle& setScale(Turtle& t, double s, lua_State* L) {
  return asCalled(L, "set_scale", [&]() -> Turtle& { return t.setScale(s); });
}

/* A profile that is not there is refused, not replaced by the nearest. */
Turtle& setCrossSection(Turtle& t, lua_Number i, lua_State* L) {
  return t.setCrossSection(countArgument<int>(L, i, 0, t.getNumCurves() - 1, "a profile number"));
}

}  // namespace

luabind::scope turtleClass() {
  using namespace luabind;
  return class_<Turtle>("turtle")
    .def(constructor<>())
    .def("move", &Turtle::move, return_reference_to(_1))
    .def("roll", &Turtle::roll, return_reference_to(_1))
    .def("pitch", &Turtle::pitch, return_reference_to(_1))
    .def("yaw", &Turtle::yaw, return_reference_to(_1))
    .def("setFrame", &setFrame, return_reference_to(_1))
    .def("set_frame", &setFrame, return_reference_to(_1))
    .def("setFrameRel", &setFrameRel, return_reference_to(_1))
    .def("set_frame_rel", &setFrameRel, return_reference_to(_1))
    .def("setStiffness", &setStiffness, return_reference_to(_1))
    .def("set_stiffness", &setStiffness, return_reference_to(_1))
    .def("setScale", &setScale, return_reference_to(_1))
    .def("set_scale", &setScale, return_reference_to(_1))
    .def("setCrossSection", &setCrossSection, return_reference_to(_1))
    .def("set_cross_section", &setCrossSection, return_reference_to(_1))
    .def("setCarrierMode", &setCarrierMode)
    .def("set_carrier_mode", &setCarrierMode)
    .def("pushState", &pushState, return_reference_to(_1))
    .def("push", &pushState, return_reference_to(_1))
    .def("popState", &popState, return_reference_to(_1))
    .def("pop", &popState, return_reference_to(_1))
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
    .def("getEndCap", &getEndCap);
}

}  // namespace bindings
}  // namespace jx
