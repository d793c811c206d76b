/*
 * Builds and combines 4x4 transforms on top of the library's matrix class, whose sixteen inherited
 * elements are the only state. The setters overwrite the whole matrix and return it, and a
 * rotation between two directions takes a detour through a quaternion. Arithmetic is left to the
 * base class and its results are wrapped back into the derived type. Points go through the
 * library's product, while a vector on the left meets only the upper 3x3.
 */
#include "jx/math/mat4.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "jx/math/quat.h"

namespace jx {

Mat4::Mat4(double m00, double m01, double m02, double m03,
           double m10, double m11, double m12, double m13,
           double m20, double m21, double m22, double m23,
           double m30, double m31, double m32, double m33) {
  const double p[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                        m20, m21, m22, m23, m30, m31, m32, m33};
  for (int i = 0; i < 16; ++i) _a[i] = p[i];
}

Mat4& Mat4::setBasis(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Clears any earlier translation and bottom row; the loop then overwrites only the upper 3x3, so
  // (1, 0, 0) maps to a.
  SetIdentity();
  for (int r = 0; r < 3; ++r) {
    ElementAt(r, 0) = a[r];
    ElementAt(r, 1) = b[r];
    ElementAt(r, 2) = c[r];
  }
  return *this;
}

Mat4& Mat4::setTranslate(double x, double y, double z) {
  SetTranslate(x, y, z);
  return *this;
}

Mat4& Mat4::setScale(double x, double y, double z) {
  SetScale(x, y, z);
  return *this;
}

Mat4& Mat4::setRotateRad(double angle, const Vec3& axis) {
  SetRotateRad(angle, axis);
  return *this;
}

Mat4& Mat4::setRotate(const Vec3& from, const Vec3& to) {
  return *this = Quat(from, to).toMat4();
}

static void checkIndex(int r, int c) {
  if (r < 0 || r > 3 || c < 0 || c > 3) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "mat4 index (%d, %d) is outside 0..3", r, c);
    throw std::out_of_range(msg);
  }
}

double Mat4::get(int r, int c) const {
  checkIndex(r, c);
  // Row-major offset: (1, 3) is element 7, the y translation.
  return _a[r * 4 + c];
}

double& Mat4::get(int r, int c) {
  checkIndex(r, c);
  return _a[r * 4 + c];
}

Mat4 Mat4::operator+(const Mat4& m) const { return Mat4(Base::operator+(m)); }
Mat4 Mat4::operator-(const Mat4& m) const { return Mat4(Base::operator-(m)); }
Mat4 Mat4::operator-() const { return Mat4(Base::operator-()); }
Mat4 Mat4::operator*(double s) const { return Mat4(Base::operator*(s)); }
Mat4 Mat4::operator*(const Mat4& m) const { return Mat4(Base::operator*(m)); }

Mat4& Mat4::operator+=(const Mat4& m) {
  Base::operator+=(m);
  return *this;
}

Mat4& Mat4::operator-=(const Mat4& m) {
  Base::operator-=(m);
  return *this;
}

Mat4& Mat4::operator*=(double s) {
  Base::operator*=(s);
  return *this;
}

// The product is complete in a temporary before the assignment, so m *= m works. On column vectors
// the new factor m acts first.
Mat4& Mat4::operator*=(const Mat4& m) { return *this = *this * m; }

bool Mat4::operator==(const Mat4& m) const { return Base::operator==(m); }

Mat4 Mat4::Identity() {
  Mat4 m;
  m.SetIdentity();
  return m;
}

Mat4 Mat4::Zero() { return Mat4(); }

Vec3 operator*(const Vec3& v, const Mat4& m) {
  const double x = v.getX(), y = v.getY(), z = v.getZ();
  // Each sum runs down a column, which multiplies by the transpose, and for a rotation that is the
  // inverse.
  return Vec3(x * m.ElementAt(0, 0) + y * m.ElementAt(1, 0) + z * m.ElementAt(2, 0),
              x * m.ElementAt(0, 1) + y * m.ElementAt(1, 1) + z * m.ElementAt(2, 1),
              x * m.ElementAt(0, 2) + y * m.ElementAt(1, 2) + z * m.ElementAt(2, 2));
}

Vec3 operator*(const Mat4& m, const vcg::Point3<double>& p) {
  // The cast selects the library's operator; without it this overload would call itself.
  return Vec3(static_cast<const Mat4::Base&>(m) * p);
}

Vec3 operator*(const Mat4& m, const Vec3& p) {
  return m * static_cast<const Vec3::Base&>(p);
}

std::ostream& operator<<(std::ostream& os, const Mat4& m) {
  os << "mat4\n";
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (c > 0) os << ", ";
      os.precision(3);
      os << m.ElementAt(r, c);
    }
    os << "\n";
  }
  return os;
}

}  // namespace jx
