#ifndef JX_MATH_FINITE_H
#define JX_MATH_FINITE_H

/* Positions and transforms stay finite. Every command that writes a
   position into a mesh or a transform into a node asks here before it
   writes, so all refuse alike and with the value they were given. A
   position or transform that is not finite would poison its normals and
   every file written from it, and the view would show nothing of it. The
   same words refuse texture coordinates, and the numbers a turtle is
   moved and turned by. */

#include <string>

#include "vcg/space/point2.h"

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"

namespace jx {

/* No element is NaN or infinite. */
bool finite(const Mat4& m);

/* Throws std::runtime_error "<who>: (x, y, z) is not a finite position". */
[[noreturn]] void refusePosition(const char* who, const vcg::Point3<double>& p);

/* Unless p is finite, refuses it as refusePosition does. The test is
   inline: commands ask it of every position they write. */
inline void requireFinitePosition(const char* who, const vcg::Point3<double>& p) {
  if (!finite(p)) refusePosition(who, p);
}

/* The same for another vector: "<who>: (x, y, z) is not a finite <what>". */
void requireFiniteVector(const char* who, const vcg::Point3<double>& p, const char* what);

/* Unless u and v are finite, throws std::runtime_error
   "<who>: (u, v) is not a finite texture coordinate". */
void requireFiniteTexCoord(const char* who, double u, double v);

/* Unless x is finite, throws std::runtime_error
   "<who>: <x> is not a finite <what>". */
void requireFiniteNumber(const char* who, double x, const char* what);

/* Unless m is finite, throws std::runtime_error
   "<who>: <what> with v at (r, c) is not a finite transform", naming the
   first element that is not, row by row. */
void requireFiniteTransform(const char* who, const Mat4& m, const char* what);
/* That text from <what> on, or an empty one when m is finite. */
std::string transformFault(const Mat4& m, const char* what);

/* The point halfway between a and b: (a + b) / 2, or in a coordinate
   where that sum overflows a / 2 + b / 2, so it is finite whenever both
   are. */
vcg::Point3<double> midpoint(const vcg::Point3<double>& a, const vcg::Point3<double>& b);
/* The same for texture coordinates. */
vcg::Point2<double> midpoint(const vcg::Point2<double>& a, const vcg::Point2<double>& b);

}  // namespace jx

#endif
