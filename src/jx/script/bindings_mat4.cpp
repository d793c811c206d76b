/*
 * Describes the matrix class to luabind: construction, arithmetic, element reading and chainable
 * setters. A script call passes from a row in mat4Class to a plain function above it, which
 * forwards to the Mat4 member of matching arguments. The matrix is changed in place, and the
 * chainable rows then give the script its own object back, so m:setScale(2):setTranslate(1, 0, 0)
 * works on one matrix throughout.
 */
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "jx/binding/count_argument.h"
#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/script/bindings_detail.h"

namespace jx {
namespace bindings {
namespace {

/* The setters are overloaded, so each script overload gets a plain function;
   they return the matrix they were called on, and return_reference_to hands
   the script that same object (which keeps it alive), not a copy. */
Mat4& setBasis(Mat4& m, const Vec3& a, const Vec3& b, const Vec3& c) { return m.setBasis(a, b, c); }
// Does the same work as setBasis but returns nothing, so its row has no return policy and a script
// cannot chain a call after it.
void set(Mat4& m, const Vec3& a, const Vec3& b, const Vec3& c) { m.setBasis(a, b, c); }
Mat4& setTranslate3(Mat4& m, double x, double y, double z) { return m.setTranslate(x, y, z); }
Mat4& setTranslateV(Mat4& m, const Vec3& t) { return m.setTranslate(t); }
Mat4& setRotateRad4(Mat4& m, double angle, double x, double y, double z) { return m.setRotateRad(angle, x, y, z); }
Mat4& setRotateRadV(Mat4& m, double angle, const Vec3& axis) { return m.setRotateRad(angle, axis); }
Mat4& setRotate(Mat4& m, const Vec3& from, const Vec3& to) { return m.setRotate(from, to); }
Mat4& setScale3(Mat4& m, double x, double y, double z) { return m.setScale(x, y, z); }
Mat4& setScaleV(Mat4& m, const Vec3& s) { return m.setScale(s); }
// Shares its argument count with setScaleV; the type decides, so setScale(2) comes here and
// setScale(v) goes there.
Mat4& setScale1(Mat4& m, double s) { return m.setScale(s); }
// Named arrays, because a string literal cannot be a template argument.
constexpr char kRow[] = "a row index", kColumn[] = "a column index";
// Both indices run from 0 to 3 and are checked before m.get runs: (3, 0) is read, (4, 0) is
// refused as a row index.
double get(const Mat4& m, Count<0, 3, kRow> r, Count<0, 3, kColumn> c) { return m.get(r, c); }

}  // namespace

luabind::scope mat4Class() {
  using namespace luabind;
  // The right operand's type picks among the three * rows: number, matrix or vector. Setters with
  // two spellings list their overloads under both, so a new overload needs a row for each or the
  // spellings stop being equal.
  return class_<Mat4>("mat4")
    .def(constructor<>())
    .def(const_self + other<const Mat4&>())
    .def(const_self - other<const Mat4&>())
    .def(-const_self)
    .def(const_self * double())
    .def(const_self * other<const Mat4&>())
    .def(const_self * other<const Vec3&>())
    .def(const_self == other<const Mat4&>())
    .def(tostring(const_self))
    .def("get", &get)
    .def("set", &set)
    .def("setBasis", &setBasis, return_reference_to(_1))
    .def("set_basis", &setBasis, return_reference_to(_1))
    .def("setTranslate", &setTranslate3, return_reference_to(_1))
    .def("setTranslate", &setTranslateV, return_reference_to(_1))
    .def("set_translate", &setTranslate3, return_reference_to(_1))
    .def("set_translate", &setTranslateV, return_reference_to(_1))
    .def("setRotateRad", &setRotateRad4, return_reference_to(_1))
    .def("setRotateRad", &setRotateRadV, return_reference_to(_1))
    .def("set_rotate_rad", &setRotateRad4, return_reference_to(_1))
    .def("set_rotate_rad", &setRotateRadV, return_reference_to(_1))
    .def("setRotate", &setRotate, return_reference_to(_1))
    .def("set_rotate", &setRotate, return_reference_to(_1))
    .def("setScale", &setScale3, return_reference_to(_1))
    .def("setScale", &setScaleV, return_reference_to(_1))
    .def("setScale", &setScale1, return_reference_to(_1))
    .def("set_scale", &setScale3, return_reference_to(_1))
    .def("set_scale", &setScaleV, return_reference_to(_1))
    .def("set_scale", &setScale1, return_reference_to(_1));
}

}  // namespace bindings
}  // namespace jx
