/*
 * Estimates a minimum from three samples, fitting either a parabola or a V made of two lines with
 * opposite slopes. parabola_ex finds the turning point directly, while parabola_ex2 solves for the
 * coefficients through the 3 by 3 inverse. minquad uses the first of them and falls back on the
 * lowest sample, and minabs does the V fit. Equal x values are refused by all of them, though only
 * minabs treats that as fatal.
 */
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

static bool two_equal(double x1, double x2, double x3) { return x1 == x2 || x2 == x3 || x3 == x1; }

// Returns 0 with the turning point, 1 when two x values coincide, 2 when the points lie on a
// sloping line, and 3 when all y are equal, with the first point as the answer. The turning point
// may be a maximum. The points (0, 1), (1, 0), (2, 1) give bot = -2 and x = 0.5 * (-4) / (-2) = 1.
int parabola_ex(double x1, double y1, double x2, double y2, double x3, double y3, double* x, double* y) {
  *x = 0.0;
  *y = 0.0;
  if (two_equal(x1, x2, x3)) return 1;
  if (y1 == y2 && y2 == y3 && y3 == y1) {
    *x = x1;
    *y = y1;
    return 3;
  }
  const double bot = (x2 - x3) * y1 - (x1 - x3) * y2 + (x1 - x2) * y3;
  if (bot == 0.0) return 2;
  *x = 0.5 * (x1 * x1 * (y3 - y2) + x2 * x2 * (y1 - y3) + x3 * x3 * (y2 - y1)) / bot;
  // y is the interpolating polynomial evaluated at the new x, so the coefficients are never
  // formed.
  const double v = *x;
  *y = (y1 * (x2 - x3) * (v - x2) * (v - x3) - y2 * (x1 - x3) * (v - x3) * (v - x1) +
        y3 * (x1 - x2) * (v - x2) * (v - x1)) /
       ((x1 - x3) * (x1 - x2) * (x2 - x3));
  return 0;
}

int parabola_ex2(double x1, double y1, double x2, double y2, double x3, double y3, double* x, double* y, double* a,
                 double* b, double* c) {
  *x = *y = *a = *b = *c = 0.0;
  if (two_equal(x1, x2, x3)) return 1;
  if (y1 == y2 && y2 == y3 && y3 == y1) {
    *x = x1;
    *y = y1;
    return 3;
  }
  /* Rows (1, x, x²), by columns. */
  const double v[9] = {1.0, 1.0, 1.0, x1, x2, x3, x1 * x1, x2 * x2, x3 * x3};
  double* inverse = r8mat_inverse_3d(v);
  /* Distinct x can still give a determinant that rounds to 0: no parabola. */
  if (!inverse) return 2;
  const double ys[3] = {y1, y2, y3};
  // The product yields the coefficients with the constant first, matching the column order of v.
  double* cba = r8mat_mv(3, 3, inverse, ys);
  delete[] inverse;
  *c = cba[0];
  *b = cba[1];
  *a = cba[2];
  delete[] cba;
  if (*a == 0.0) return 2;
  *x = -*b / (2.0 * *a);
  *y = *a * *x * *x + *b * *x + *c;
  return 0;
}

bool minquad(double x1, double y1, double x2, double y2, double x3, double y3, double* xmin, double* ymin) {
  *xmin = 0.0;
  *ymin = 0.0;
  if (two_equal(x1, x2, x3)) return false;
  if (y1 <= y2 && y1 <= y3) {
    *xmin = x1;
    *ymin = y1;
  } else if (y2 <= y1 && y2 <= y3) {
    *xmin = x2;
    *ymin = y2;
  } else if (y3 <= y1 && y3 <= y2) {
    *xmin = x3;
    *ymin = y3;
  }
  double x, y;
  // Code 2 leaves x and y at 0, which must not be compared with the samples. Code 3 needs no
  // check, since its y equals the lowest sample and fails the next test.
  if (parabola_ex(x1, y1, x2, y2, x3, y3, &x, &y) == 2) return true;
  if (!(y < *ymin)) return true;
  // The turning point is accepted only strictly inside the sampled range, so the result is never
  // extrapolated.
  const double lo = r8_min(x1, r8_min(x2, x3)), hi = r8_max(x1, r8_max(x2, x3));
  if (lo < x && x < hi) {
    *xmin = x;
    *ymin = y;
  }
  return true;
}

void minabs(double x1, double y1, double x2, double y2, double x3, double y3, double* xmin, double* ymin) {
  if (two_equal(x1, x2, x3)) report::fatal("MINABS", "  X values are equal.\n");
  double xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
  // A bubble sort by x that moves each y along with its x; the slopes below need the order xa < xb
  // < xc.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2 - i; ++j)
      if (xs[j + 1] < xs[j]) {
        r8_swap(&xs[j], &xs[j + 1]);
        r8_swap(&ys[j], &ys[j + 1]);
      }
  const double xa = xs[0], ya = ys[0], xb = xs[1], yb = ys[1], xc = xs[2], yc = ys[2];
  const double sab = (yb - ya) / (xb - xa), sac = (yc - ya) / (xc - xa);
  // The middle point lies below the chord and the left side falls, so the bottom of the V is
  // inside. Otherwise the lower end is the answer, xc on a tie.
  if (sab < sac && sab < 0.0) {
    const double sbc = (yc - yb) / (xc - xb);
    // The steeper side sets the slope for both arms. For (0, 2), (1, 0), (3, 1), s = max(2, 0.5) =
    // 2, so xmin = (0 + 3 + 0.5) / 2 = 1.75 and ymin = 2 - 2 * 1.75 = -1.5.
    const double s = r8_max(-sab, sbc);
    *xmin = (xa + xc + (ya - yc) / s) / 2.0;
    *ymin = ya - s * (*xmin - xa);
  } else if (ya < yc) {
    *xmin = xa;
    *ymin = ya;
  } else {
    *xmin = xc;
    *ymin = yc;
  }
}

}  // namespace geometry
}  // namespace jx
