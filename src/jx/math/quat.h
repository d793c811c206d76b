#ifndef JX_MATH_QUAT_H
#define JX_MATH_QUAT_H

#include <iosfwd>

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"

namespace jx {

/* A rotation quaternion: vector part v, scalar w; identity by default.
   a * b is the Hamilton product b·a, so rotating by a * b applies a first,
   then b. Nothing renormalises by itself, but slerp where it mixes close
   ends linearly. */
class Quat {
public:
  /* Near-identity and near-opposite threshold of the operations below. */
  static constexpr double EPSILON = 4.37114e-05;

  Vec3 v;
  double w;

  Quat() : v(0, 0, 0), w(1) {}
  Quat(const Quat& q) = default;
  Quat& operator=(const Quat& q) = default;
  /* Scalar first. */
  Quat(double w, double x, double y, double z) : v(x, y, z), w(w) {}
  /* angle radians about axis (which must not be zero). */
  Quat(const Vec3& axis, double angle) { set(axis, angle); }
  /* Shortest arc turning direction from onto to. */
  Quat(const Vec3& from, const Vec3& to) { set(from, to); }
  /* The rotation in the upper 3x3 of m. */
  explicit Quat(const Mat4& m) { set(m); }
  /* The rotation whose matrix has the ROWS a, b, c. */
  Quat(const Vec3& a, const Vec3& b, const Vec3& c) { set(a, b, c); }
  /* Three angles, see set(double, double, double). */
  Quat(double a, double b, double c) { set(a, b, c); }

  Quat& set(double w, double x, double y, double z);
  Quat& set(const Vec3& axis, double angle);
  Quat& set(const Vec3& from, const Vec3& to);
  Quat& set(const Mat4& m);
  Quat& set(const Vec3& a, const Vec3& b, const Vec3& c);
  /* a about x, b about y, c about z, as the matrix Rx(a)·Ry(b)·Rz(c) on
     column vectors: the rotation about z acts first, then y, then x; equal
     to Quat(z, c) * Quat(y, b) * Quat(x, a). */
  Quat& set(double a, double b, double c);

  /* Hamilton product o·this. */
  Quat operator*(const Quat& o) const;
  /* p rotated by this unit quaternion. */
  Vec3 operator*(const Vec3& p) const { return rotate(p); }
  Vec3 rotate(const Vec3& p) const;
  Quat operator*(double s) const { return Quat(w * s, v.getX() * s, v.getY() * s, v.getZ() * s); }
  Quat operator+(const Quat& o) const { return Quat(w + o.w, v.getX() + o.v.getX(), v.getY() + o.v.getY(), v.getZ() + o.v.getZ()); }
  Quat operator-(const Quat& o) const { return Quat(w - o.w, v.getX() - o.v.getX(), v.getY() - o.v.getY(), v.getZ() - o.v.getZ()); }
  Quat& operator+=(const Quat& o) { return *this = *this + o; }

  double dot(const Quat& o) const;
  double length() const;
  double lengthSquared() const;
  /* A zero quaternion becomes the identity. */
  Quat& normalise();
  Quat normalised() const;
  /* Conjugate over the squared norm. */
  Quat inverse() const;
  Quat inverted() const { return inverse(); }
  Quat& invert() { return *this = inverse(); }

  Mat4 toMat4() const;
  /* (1, 0, 0) near the identity. */
  Vec3 getAxis() const;
  /* Radians. */
  double getAngle() const;
  /* From this (t = 0) to o (t = 1) along the shorter arc. Not renormalised,
     but for ends so close that it mixes them linearly: that mix is made
     unit. */
  Quat slerp(double t, const Quat& o) const;
  Quat lerp(double t, const Quat& o) const;
};

/* The axis as a vec3, " @ ", the angle in degrees and "deg". */
std::ostream& operator<<(std::ostream& os, const Quat& q);

}  // namespace jx

#endif
