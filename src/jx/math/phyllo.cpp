#include "jx/math/phyllo.h"

#include <cmath>

namespace jx {

double getEllipseArea(double a, double c, double h) {
  // A sphere, where both forms below divide 0 by 0: their common limit.
  if (a == c) return 2 * M_PI * a * (a + h);
  const double c2 = c * c, c4 = c2 * c2;
  if (a > c) {
    // oblate
    const double k = std::sqrt(a * a - c2), k2 = k * k;
    // Near the sphere the logarithm is of a number near 1, which keeps
    // few digits of its difference from 1: there the same terms as
    // inverse hyperbolic sines, ln(x + sqrt(1 + x^2)), which keep them.
    if (k < c * 0x1p-10)
      return M_PI * a *
             (a + h * std::sqrt(1 + h * h * k2 / c4) + c2 * (std::asinh(k * h / c2) + std::asinh(k / c)) / k);
    return M_PI * a *
           (a * k + h * std::sqrt(k2 + h * h * k2 * k2 / c4) +
            c2 * std::log((a + k) * (k * h + std::sqrt(c4 + k2 * h * h)) / (c2 * c))) /
           k;
  }
  // prolate
  const double k = std::sqrt(std::fabs(a * a - c2));
  return M_PI * a *
         (a + h * std::sqrt(1 + h * h * (a * a - c2) / c4) +
          c2 * (std::asin(k * h / c2) + std::asin(k / c)) / k);
}

/* Enough halvings to exhaust a double's precision on any interval, so a
   tolerance that no representable height meets still ends the search. */
static const int MAX_BISECTIONS = 300;

double findEllipseH(double a, double c, double area) {
  if (area < 0) return 0;
  if (area >= getEllipseArea(a, c, c)) return c;

  // H runs from the lower pole (0) to the upper one (2c).
  double lo = 0, hi = 2 * c, H = c;
  for (int i = 0; i < MAX_BISECTIONS; ++i) {
    const double A = getEllipseArea(a, c, H - c);
    // A not-a-number difference stops the search too.
    if (!(static_cast<float>(std::fabs(A - area)) > 0.001)) break;
    if (A < area) {
      lo = H;
      H = H + (hi - H) / 2;
    } else {
      hi = H;
      H = lo + (H - lo) / 2;
    }
  }
  return H - c;
}

double getAngleFromH(double a, double c, double h) {
  return std::atan(-(a * h) / (c * c * std::sqrt(1 - h * h / (c * c))));
}

}  // namespace jx
