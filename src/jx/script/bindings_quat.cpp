/*
 * Describes the quaternion class to luabind: seven ways to construct one, products and text
 * output.
 */
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "jx/math/mat4.h"
#include "jx/math/quat.h"
#include "jx/math/vec3.h"
#include "jx/script/bindings_detail.h"

namespace jx {
namespace bindings {

luabind::scope quatClass() {
  using namespace luabind;
  // Constructors of equal argument count are told apart by type: quat(v, 0.5) takes the vector and
  // number row, quat(v, w) the two-vector row, and three numbers never match the three-vector row.
  return class_<Quat>("quat")
    .def(constructor<>())
    .def(constructor<double, double, double, double>())
    .def(constructor<const Vec3&, double>())
    .def(constructor<const Vec3&, const Vec3&>())
    .def(constructor<double, double, double>())
    .def(constructor<const Mat4&>())
    .def(constructor<const Vec3&, const Vec3&, const Vec3&>())
    .def(const_self * other<const Quat&>())
    .def(const_self * double())
    .def(const_self * other<const Vec3&>())
    .def(tostring(const_self));
}

}  // namespace bindings
}  // namespace jx
