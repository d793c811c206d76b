#ifndef JX_MATH_MAT4_H
#define JX_MATH_MAT4_H

#include <iosfwd>

#include "vcg/math/matrix44.h"
#include "jx/math/vec3.h"

namespace jx {

/* A 4x4 transform stored row by row that acts on column vectors: a point p
   becomes M·(p, 1) and the translation sits in column 3. Every set* replaces
   the whole matrix and returns it, so calls chain. */
class Mat4 : public vcg::Matrix44<double> {
public:
  typedef vcg::Matrix44<double> Base;

  /* Zeroed, so that a script's mat4() never shows stale memory. */
  Mat4() { SetZero(); }
  Mat4(const Base& m) : Base(m) {}
  /* 16 doubles, row by row. */
  explicit Mat4(const double* p) : Base(p) {}
  Mat4(double m00, double m01, double m02, double m03,
       double m10, double m11, double m12, double m13,
       double m20, double m21, double m22, double m23,
       double m30, double m31, double m32, double m33);

  /* Columns a, b, c in the upper 3x3; no translation. */
  Mat4& setBasis(const Vec3& a, const Vec3& b, const Vec3& c);
  Mat4& set(const Vec3& a, const Vec3& b, const Vec3& c) { return setBasis(a, b, c); }
  Mat4& setTranslate(double x, double y, double z);
  Mat4& setTranslate(const Vec3& t) { return setTranslate(t.getX(), t.getY(), t.getZ()); }
  Mat4& setScale(double x, double y, double z);
  Mat4& setScale(const Vec3& s) { return setScale(s.getX(), s.getY(), s.getZ()); }
  Mat4& setScale(double s) { return setScale(s, s, s); }
  /* Right-handed rotation about the axis (normalised when not zero). */
  Mat4& setRotateRad(double angle, const Vec3& axis);
  Mat4& setRotateRad(double angle, double x, double y, double z) { return setRotateRad(angle, Vec3(x, y, z)); }
  /* Shortest-arc rotation turning direction from onto to. */
  Mat4& setRotate(const Vec3& from, const Vec3& to);

  /* Element (r, c); throws std::out_of_range unless both are 0..3. */
  double get(int r, int c) const;
  double& get(int r, int c);

  Mat4 operator+(const Mat4& m) const;
  Mat4 operator-(const Mat4& m) const;
  Mat4 operator-() const;
  Mat4 operator*(double s) const;
  Mat4 operator*(const Mat4& m) const;
  Mat4& operator+=(const Mat4& m);
  Mat4& operator-=(const Mat4& m);
  Mat4& operator*=(double s);
  Mat4& operator*=(const Mat4& m);
  bool operator==(const Mat4& m) const;
  bool operator!=(const Mat4& m) const { return !(*this == m); }

  static Mat4 Identity();
  static Mat4 Zero();
};

/* v as a row vector times the upper 3x3 (translation ignored): for a
   rotation this applies the inverse rotation. */
Vec3 operator*(const Vec3& v, const Mat4& m);

/* The library's point transform M·(p, 1), divided by the fourth coordinate
   when that is not 0. The library-point form keeps m * v.P() unambiguous. */
Vec3 operator*(const Mat4& m, const Vec3& p);
Vec3 operator*(const Mat4& m, const vcg::Point3<double>& p);

/* "mat4\n" and four rows of ", "-separated elements at precision 3; the
   stream keeps precision 3 afterwards. */
std::ostream& operator<<(std::ostream& os, const Mat4& m);

}  // namespace jx

#endif
