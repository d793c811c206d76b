#ifndef JX_MATH_VEC3_H
#define JX_MATH_VEC3_H

#include <cmath>
#include <iosfwd>

#include "vcg/space/point3.h"

namespace jx {

/* A point, direction or colour. Built on the mesh library's point so that a
   Vec3 goes wherever the library wants a point. */
class Vec3 : public vcg::Point3<double> {
public:
  typedef vcg::Point3<double> Base;

  /* Zeroed, so that a script's vec3() starts from the origin. */
  Vec3() : Base(0, 0, 0) {}
  Vec3(double x, double y, double z) : Base(x, y, z) {}
  Vec3(const Base& p) : Base(p) {}
  Vec3(const Vec3& p) = default;
  Vec3& operator=(const Vec3& p) = default;

  double getX() const { return _v[0]; }
  double getY() const { return _v[1]; }
  double getZ() const { return _v[2]; }
  void setX(double d) { _v[0] = d; }
  void setY(double d) { _v[1] = d; }
  void setZ(double d) { _v[2] = d; }

  Vec3 operator+(const Vec3& o) const { return Vec3(_v[0] + o._v[0], _v[1] + o._v[1], _v[2] + o._v[2]); }
  Vec3 operator-(const Vec3& o) const { return Vec3(_v[0] - o._v[0], _v[1] - o._v[1], _v[2] - o._v[2]); }
  Vec3 operator-() const { return Vec3(-_v[0], -_v[1], -_v[2]); }
  Vec3 operator*(double s) const { return Vec3(_v[0] * s, _v[1] * s, _v[2] * s); }
  /* One division, three products. */
  Vec3 operator/(double s) const { return *this * (1.0 / s); }
  bool operator==(const Vec3& o) const { return _v[0] == o._v[0] && _v[1] == o._v[1] && _v[2] == o._v[2]; }
  bool operator!=(const Vec3& o) const { return !(*this == o); }

  /* No guard against the zero vector: it becomes not-a-number. */
  void normalise();
  Vec3 normalised() const;
};

double length(const Vec3& v);
double distance(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);
Vec3 cross(const Vec3& a, const Vec3& b);
Vec3 normalise(const Vec3& v);
/* v over its length, v scaled by its largest coordinate first, so that
   neither the squares nor the division leave the range at any size; the
   zero vector stays zero. */
Vec3 unitDirection(const Vec3& v);
/* No coordinate is NaN or infinite; the library's points too. Inline: the
   commands that write positions ask it of every one. */
inline bool finite(const vcg::Point3<double>& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

/* vec3(x,y,z) in the stream's current number format. */
std::ostream& operator<<(std::ostream& os, const Vec3& v);

}  // namespace jx

#endif
