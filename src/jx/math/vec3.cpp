/*
 * Computes lengths, products and unit vectors of Vec3 and prints it; normalise and normalised
 * divide by length() directly, while unitDirection rescales first and takes the length afterwards.
 */
#include "jx/math/vec3.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace jx {

void Vec3::normalise() { *this = *this / length(*this); }

Vec3 Vec3::normalised() const { return *this / length(*this); }

double length(const Vec3& v) {
  return std::sqrt(v.getX() * v.getX() + v.getY() * v.getY() + v.getZ() * v.getZ());
}

double distance(const Vec3& a, const Vec3& b) { return length(a - b); }

double dot(const Vec3& a, const Vec3& b) {
  return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ();
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.getY() * b.getZ() - a.getZ() * b.getY(),
              a.getZ() * b.getX() - a.getX() * b.getZ(),
              a.getX() * b.getY() - a.getY() * b.getX());
}

Vec3 normalise(const Vec3& v) { return v.normalised(); }

Vec3 unitDirection(const Vec3& v) {
  const double m = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
  if (!(m > 0)) return v;
  // (3e200, 4e200, 0) becomes (0.75, 1, 0) of length 1.25, then (0.6, 0.8, 0). Each coordinate is
  // divided directly, since operator/ multiplies by 1/m, which overflows for the tiniest m.
  const Vec3 w(v[0] / m, v[1] / m, v[2] / m);
  return w / length(w);
}

std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "vec3(" << v.getX() << "," << v.getY() << "," << v.getZ() << ")";
}

}  // namespace jx
