/*
 * Describes the vector class to luabind, with components as readable and writable properties,
 * arithmetic rows and text output.
 */
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/script/bindings_detail.h"

namespace jx {
namespace bindings {

luabind::scope vec3Class() {
  using namespace luabind;
  // The r, g and b properties use the accessors of x, y and z, so v.r = 0.5 also changes v.x. Two
  // vectors have no * row: products of vectors go through the dot and cross functions.
  return class_<Vec3>("vec3")
    .def(constructor<>())
    .def(constructor<double, double, double>())
    .def(constructor<const Vec3::Base&>())
    .property("x", &Vec3::getX, &Vec3::setX)
    .property("y", &Vec3::getY, &Vec3::setY)
    .property("z", &Vec3::getZ, &Vec3::setZ)
    .property("r", &Vec3::getX, &Vec3::setX)
    .property("g", &Vec3::getY, &Vec3::setY)
    .property("b", &Vec3::getZ, &Vec3::setZ)
    // The class object is always the left operand: 2 * v matches nothing.
    .def(const_self + other<const Vec3&>())
    .def(const_self - other<const Vec3&>())
    .def(const_self * double())
    .def(const_self * other<const Mat4&>())
    .def(const_self / double())
    .def(-const_self)
    .def(const_self == other<const Vec3&>())
    .def(tostring(const_self))
    .def("normalise", &Vec3::normalise);
}

}  // namespace bindings
}  // namespace jx
