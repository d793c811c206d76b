#include "jx/math/finite.h"

#include <cmath>

#include "jx/common/error.h"

namespace jx {

bool finite(const Mat4& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.ElementAt(r, c))) return false;
  return true;
}

namespace {

[[noreturn]] void refuseVector(const char* who, const vcg::Point3<double>& p, const char* what) {
  error("%s: (%s, %s, %s) is not a finite %s", who, numberText(p[0]).c_str(), numberText(p[1]).c_str(),
        numberText(p[2]).c_str(), what);
}

}  // namespace

void refusePosition(const char* who, const vcg::Point3<double>& p) { refuseVector(who, p, "position"); }

void requireFiniteVector(const char* who, const vcg::Point3<double>& p, const char* what) {
  if (!finite(p)) refuseVector(who, p, what);
}

void requireFiniteTexCoord(const char* who, double u, double v) {
  if (!std::isfinite(u) || !std::isfinite(v))
    error("%s: (%s, %s) is not a finite texture coordinate", who, numberText(u).c_str(), numberText(v).c_str());
}

void requireFiniteNumber(const char* who, double x, const char* what) {
  if (!std::isfinite(x)) error("%s: %s is not a finite %s", who, numberText(x).c_str(), what);
}

void requireFiniteTransform(const char* who, const Mat4& m, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.ElementAt(r, c))) error("%s: %s", who, transformFault(m, what).c_str());
}

std::string transformFault(const Mat4& m, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.ElementAt(r, c)))
        return std::string(what) + " with " + numberText(m.ElementAt(r, c)) + " at (" + std::to_string(r) + ", " +
               std::to_string(c) + ") is not a finite transform";
  return std::string();
}

namespace {

// A sum that overflows is of two halves each exact.
double half(double a, double b) {
  const double s = a + b;
  return std::isfinite(s) ? s * 0.5 : a * 0.5 + b * 0.5;
}

}  // namespace

vcg::Point3<double> midpoint(const vcg::Point3<double>& a, const vcg::Point3<double>& b) {
  return vcg::Point3<double>(half(a[0], b[0]), half(a[1], b[1]), half(a[2], b[2]));
}

vcg::Point2<double> midpoint(const vcg::Point2<double>& a, const vcg::Point2<double>& b) {
  return vcg::Point2<double>(half(a[0], b[0]), half(a[1], b[1]));
}

}  // namespace jx
