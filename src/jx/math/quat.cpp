/*
 * Builds rotation quaternions from axes, direction pairs, matrices and angles, and composes,
 * applies and interpolates them. The setters end in a scalar w, the cosine of half the angle, and
 * a vector v along the axis, scaled by the sine of that half. Rotation, axis and angle read these
 * back on the assumption of unit length, which products and sums do not restore. A quaternion and
 * its negative are the same rotation, and the interpolations use this to take the shorter way.
 */
#include "jx/math/quat.h"

#include <cmath>
#include <ostream>

namespace jx {

static const double EPS = Quat::EPSILON;

Quat& Quat::set(double w_, double x, double y, double z) {
  v = Vec3(x, y, z);
  w = w_;
  return *this;
}

Quat& Quat::set(const Vec3& axis, double angle) {
  w = std::cos(angle / 2);
  // The qualified name is needed because the member normalise hides the free function.
  v = jx::normalise(axis) * std::sin(angle / 2);
  return *this;
}

/* Scale all four components to unit length; a zero one becomes the identity. */
static void unit4(Quat& q) {
  const double n = q.length();
  if (n == 0) {
    q = Quat();
  } else {
    q.w /= n;
    q.v = Vec3(q.v.getX() / n, q.v.getY() / n, q.v.getZ() / n);
  }
}

Quat& Quat::set(const Vec3& from, const Vec3& to) {
  w = jx::dot(from, to);
  v = jx::cross(from, to);
  // Dot and cross carry the factor |from||to|; dividing it out leaves the cosine and sine of the
  // full angle. Adding 1 to w then points the quaternion at the half angle, and the last scaling
  // makes it unit. From x to y: (0; 0, 0, 1) becomes (1; 0, 0, 1), then w = 0.707, a quarter turn
  // about z. A zero input becomes the identity here and stays it.
  unit4(*this);
  w += 1;
  if (w <= EPS) {
    // Opposite directions: half a turn about any axis normal to from.
    w = 0;
    // Dropping the smaller of x and z keeps the axis from vanishing: from = (0, 0, 1) gives (0, 1,
    // 0), where the other form would give zero.
    if (from.getZ() * from.getZ() > from.getX() * from.getX())
      v = Vec3(0, from.getZ(), -from.getY());
    else
      v = Vec3(from.getY(), -from.getX(), 0);
  }
  unit4(*this);
  return *this;
}

Quat& Quat::set(const Mat4& m) {
  const double t = m.ElementAt(0, 0) + m.ElementAt(1, 1) + m.ElementAt(2, 2);
  if (t > 0) {
    // For a rotation the trace is 4w² - 1, so s is 2w. The identity has t = 3, s = 2 and w = 1.
    const double s = std::sqrt(t + 1);
    const double k = 0.5 / s;
    w = s / 2;
    v = Vec3((m.ElementAt(2, 1) - m.ElementAt(1, 2)) * k,
             (m.ElementAt(0, 2) - m.ElementAt(2, 0)) * k,
             (m.ElementAt(1, 0) - m.ElementAt(0, 1)) * k);
    return *this;
  }
  // Work from the largest diagonal element; ties keep the lower index.
  int i = m.ElementAt(1, 1) > m.ElementAt(0, 0) ? 1 : 0;
  if (m.ElementAt(2, 2) > m.ElementAt(i, i)) i = 2;
  // Cyclic order keeps the signs of the differences below right for each i. For diag(1, -1, -1), i
  // is 0, s is 2, and the result is v = (1, 0, 0) with w = 0, a half turn about x.
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  const double s = std::sqrt(m.ElementAt(i, i) - m.ElementAt(j, j) - m.ElementAt(k, k) + 1);
  const double f = 0.5 / s;
  v[i] = s / 2;
  w = (m.ElementAt(k, j) - m.ElementAt(j, k)) * f;
  v[j] = (m.ElementAt(j, i) + m.ElementAt(i, j)) * f;
  v[k] = (m.ElementAt(k, i) + m.ElementAt(i, k)) * f;
  return *this;
}

Quat& Quat::set(const Vec3& a, const Vec3& b, const Vec3& c) {
  Mat4 m = Mat4::Identity();
  for (int col = 0; col < 3; ++col) {
    // Rows, unlike the columns of Mat4::setBasis: for an orthonormal right-handed set the rotation
    // carries a onto the x axis.
    m.ElementAt(0, col) = a[col];
    m.ElementAt(1, col) = b[col];
    m.ElementAt(2, col) = c[col];
  }
  return set(m);
}

Quat& Quat::set(double a, double b, double c) {
  const double c1 = std::cos(a / 2), s1 = std::sin(a / 2);
  const double c2 = std::cos(b / 2), s2 = std::sin(b / 2);
  const double c3 = std::cos(c / 2), s3 = std::sin(c / 2);
  w = c1 * c2 * c3 - s1 * s2 * s3;
  v = Vec3(s1 * c2 * c3 + c1 * s2 * s3,
           c1 * s2 * c3 - s1 * c2 * s3,
           c1 * c2 * s3 + s1 * s2 * c3);
  return *this;
}

Quat Quat::operator*(const Quat& o) const {
  const Vec3& a = v;
  const Vec3& b = o.v;
  Quat r;
  r.w = w * o.w - jx::dot(a, b);
  // The cross product takes b first, which makes this the product o·this and lets the left operand
  // rotate first.
  r.v = a * o.w + b * w + jx::cross(b, a);
  return r;
}

Vec3 Quat::rotate(const Vec3& p) const {
  // The term 2w² - 1 stands for w² - |v|² and holds only at unit length.
  return p * (2 * w * w - 1) + v * (2 * jx::dot(v, p)) + jx::cross(v, p) * (2 * w);
}

double Quat::dot(const Quat& o) const { return w * o.w + jx::dot(v, o.v); }

double Quat::lengthSquared() const { return w * w + jx::dot(v, v); }

double Quat::length() const { return std::sqrt(lengthSquared()); }

Quat& Quat::normalise() {
  unit4(*this);
  return *this;
}

Quat Quat::normalised() const {
  Quat q(*this);
  return q.normalise();
}

Quat Quat::inverse() const {
  const double n2 = lengthSquared();
  // Dividing by the squared norm inverts a quaternion that is not unit too: w = 2 with zero v
  // gives w = 0.5.
  return Quat(w / n2, -v.getX() / n2, -v.getY() / n2, -v.getZ() / n2);
}

Mat4 Quat::toMat4() const {
  const double x = v.getX(), y = v.getY(), z = v.getZ();
  Mat4 m = Mat4::Identity();
  // Every entry of the 3x3 is quadratic in the components, so a quaternion of length n yields the
  // rotation scaled by n².
  m.ElementAt(0, 0) = w * w + x * x - y * y - z * z;
  m.ElementAt(0, 1) = 2 * x * y - 2 * w * z;
  m.ElementAt(0, 2) = 2 * x * z + 2 * w * y;
  m.ElementAt(1, 0) = 2 * x * y + 2 * w * z;
  m.ElementAt(1, 1) = w * w - x * x + y * y - z * z;
  m.ElementAt(1, 2) = 2 * y * z - 2 * w * x;
  m.ElementAt(2, 0) = 2 * x * z - 2 * w * y;
  m.ElementAt(2, 1) = 2 * y * z + 2 * w * x;
  m.ElementAt(2, 2) = w * w - x * x - y * y + z * z;
  return m;
}

Vec3 Quat::getAxis() const {
  if (std::fabs(1 - w) < EPS) return Vec3(1, 0, 0);
  // At unit length sqrt(1 - w²) is the length of v, the sine of half the angle.
  return v * (1 / std::sqrt(1 - w * w));
}

double Quat::getAngle() const { return 2 * std::acos(w); }

Quat Quat::slerp(double t, const Quat& o) const {
  const double d = dot(o);
  double a, b;
  // Ends too close for the arc's sine are mixed along the chord, whose
  // middle falls short of the unit sphere (by 1e-5 at a degree apart):
  // brought back onto it, so that a ring turned by it keeps its size.
  bool chord = false;
  if (d >= EPS) {
    if (1 - d > EPS) {
      const double theta = std::acos(d);
      a = std::sin((1 - t) * theta) / std::sin(theta);
      b = std::sin(t * theta) / std::sin(theta);
    } else {
      a = 1 - t;
      b = t;
      chord = true;
    }
  } else {
    // The other end lies on the far side: go from the negated start.
    if (d + 1 > EPS) {
      const double theta = std::acos(-d);
      // The factor t - 1 makes the start's weight negative: with d = -0.5, theta is 60 degrees and
      // halfway the weights are -0.577 and 0.577.
      a = std::sin((t - 1) * theta) / std::sin(theta);
      b = std::sin(t * theta) / std::sin(theta);
    } else {
      a = t - 1;
      b = t;
      chord = true;
    }
  }
  Quat q = *this * a + o * b;
  if (chord) unit4(q);
  return q;
}

Quat Quat::lerp(double t, const Quat& o) const {
  // The mix follows the chord and is not scaled back: halfway between rotations 90 degrees apart
  // its length is about 0.92.
  if (dot(o) >= EPS) return o * t + *this * (1 - t);
  return o * t + *this * (t - 1);
}

std::ostream& operator<<(std::ostream& os, const Quat& q) {
  const Vec3 axis = std::fabs(1 - q.w) < EPS ? Vec3(1, 0, 0) : q.v / std::sqrt(1 - q.w * q.w);
  // Half the rotation angle; it is doubled and turned into degrees when printed.
  const double a = std::acos(q.w);
  return os << axis << " @ " << (a + a) * 57.29577951308232 << "deg";
}

}  // namespace jx
