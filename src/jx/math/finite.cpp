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

void requireFinitePosition(const char* who, const vcg::Point3<double>& p) {
  if (!finite(p))
    error("%s: (%s, %s, %s) is not a finite position", who, numberText(p[0]).c_str(), numberText(p[1]).c_str(),
          numberText(p[2]).c_str());
}

void requireFiniteTransform(const char* who, const Mat4& m, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.ElementAt(r, c)))
        error("%s: %s with %s at (%d, %d) is not a finite transform", who, what,
              numberText(m.ElementAt(r, c)).c_str(), r, c);
}

vcg::Point3<double> midpoint(const vcg::Point3<double>& a, const vcg::Point3<double>& b) {
  vcg::Point3<double> m;
  for (int k = 0; k < 3; ++k) {
    const double s = a[k] + b[k];
    // A sum that overflows is of two halves each exact.
    m[k] = std::isfinite(s) ? s * 0.5 : a[k] * 0.5 + b[k] * 0.5;
  }
  return m;
}

}  // namespace jx
