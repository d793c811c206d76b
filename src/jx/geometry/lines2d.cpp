/*
 * Converts 2D lines between three forms: two points, the equation a x + b y + c = 0, and a base
 * point with direction (f, g). It also measures angles and distances and finds crossings. Most
 * conversions stop through report::fatal on a degenerate line, while the intersection routines
 * report it through a status value or zeros. The two-point intersection reduces its input to
 * equations and hands them to the equation-based one, so both share the same status values.
 */
#include <cmath>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* A unit direction (f, g), reversed when f < 0; (0, 0) stays. */
void unit_direction(double dx, double dy, double* f, double* g) {
  // Coincident points give length 0; the direction then stays (0, 0) instead of becoming 0/0.
  const double norm = std::sqrt(dx * dx + dy * dy);
  *f = dx;
  *g = dy;
  if (norm != 0.0) {
    *f /= norm;
    *g /= norm;
  }
  // The flip makes both orders of two points give one direction, except for vertical lines: with f
  // = 0 the sign of g is kept, so (0, 1) and (0, -1) stay different.
  if (*f < 0.0) {
    *f = -*f;
    *g = -*g;
  }
}

}  // namespace

// The coefficients are not scaled to unit length. The points (0, 1) and (2, 1) give a = 0, b = -2,
// c = 2, which is y = 1.
void line_exp2imp_2d(const double p1[2], const double p2[2], double* a, double* b, double* c) {
  if (r8vec_eq(2, p1, p2))
    report::fatal("LINE_EXP2IMP_2D", report::text("  P1 = P2\n", "  P1 = ", p1[0], " ", p1[1], "\n", "  P2 = ",
                                                  p2[0], " ", p2[1], "\n"));
  *a = p2[1] - p1[1];
  *b = p1[0] - p2[0];
  *c = p2[0] * p1[1] - p1[0] * p2[1];
}

void line_exp2par_2d(const double p1[2], const double p2[2], double* f, double* g, double* x0, double* y0) {
  *x0 = p1[0];
  *y0 = p1[1];
  unit_direction(p2[0] - p1[0], p2[1] - p1[1], f, g);
}

void line_imp2exp_2d(double a, double b, double c, double p1[2], double p2[2]) {
  const double n = a * a + b * b;
  if (n == 0.0) report::fatal("LINE_IMP2EXP_2D", "  The line is degenerate.\n");
  // p1 is the foot of the perpendicular from the origin.
  p1[0] = -a * c / n;
  p1[1] = -b * c / n;
  if (c == 0.0) {
    /* Both formulas below would give the origin twice. */
    const double norm = std::sqrt(n);
    p2[0] = p1[0] + b / norm;
    p2[1] = p1[1] - a / norm;
  } else if (std::fabs(b) < std::fabs(a)) {
    p2[0] = -c * (a - b / a) / n;
    p2[1] = -c * (b + 1.0) / n;
  } else {
    p2[0] = -c * (a + 1.0) / n;
    p2[1] = -c * (b - a / b) / n;
  }
}

void line_imp2par_2d(double a, double b, double c, double* f, double* g, double* x0, double* y0) {
  const double n = a * a + b * b;
  if (n == 0.0) report::fatal("LINE_IMP2PAR_2D", "  A * A + B * B = 0.\n");
  *x0 = -a * c / n;
  *y0 = -b * c / n;
  // The direction is the normal (a, b) turned by a right angle.
  unit_direction(b, -a, f, g);
}

void line_par2exp_2d(double f, double g, double x0, double y0, double p1[2], double p2[2]) {
  p1[0] = x0;
  p1[1] = y0;
  p2[0] = x0 + f;
  p2[1] = y0 + g;
}

// c is chosen so that (x0, y0) satisfies the equation; a zero direction passes through as a = b =
// 0.
void line_par2imp_2d(double f, double g, double x0, double y0, double* a, double* b, double* c) {
  *a = -g;
  *b = f;
  *c = g * x0 - f * y0;
}

bool line_imp_is_degenerate_2d(double a, double b, double /*c*/) { return a * a + b * b == 0.0; }

// The direction from p1 to p2 turned a quarter turn counterclockwise: (0, 0) to (3, 4) gives
// (-0.8, 0.6). The caller owns the array and releases it with delete[].
double* line_exp_normal_2d(const double p1[2], const double p2[2]) {
  const double norm = r8vec_norm_affine(2, p1, p2);
  if (norm == 0.0) return new double[2]{1.4142135623730951, 1.4142135623730951};
  return new double[2]{-(p2[1] - p1[1]) / norm, (p2[0] - p1[0]) / norm};
}

// Each line's two points must lie on the other line, checked by four cross products. The
// comparisons are exact, so rounded input can make equal lines differ.
bool lines_exp_equal_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]) {
  const double x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
  const double qx1 = q1[0], qy1 = q1[1], qx2 = q2[0], qy2 = q2[1];
  if ((y2 - y1) * (qx1 - x2) - (x2 - x1) * (qy1 - y2) != 0.0) return false;
  if ((qx1 - x2) * (qy2 - qy1) - (qy1 - y2) * (qx2 - qx1) != 0.0) return false;
  if ((y2 - y1) * (qx2 - x1) - (x2 - x1) * (qy2 - y1) != 0.0) return false;
  if ((qx2 - x1) * (qy2 - qy1) - (qx2 - qx1) * (qy2 - y1) != 0.0) return false;
  return true;
}

// Cross-multiplying the slopes avoids a division, so vertical lines need no special case. A line
// with coincident points counts as parallel to any other.
bool lines_exp_parallel_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]) {
  return (p2[1] - p1[1]) * (q2[0] - q1[0]) == (q2[1] - q1[1]) * (p2[0] - p1[0]);
}

double lines_imp_angle_2d(double a1, double b1, double /*c1*/, double a2, double b2, double /*c2*/) {
  // Both normals must be nonzero, or the quotient is 0/0. Negating the coefficients of one line
  // leaves the line unchanged but negates the cosine.
  return arc_cosine((a1 * a2 + b1 * b2) / (std::sqrt(a1 * a1 + b1 * b1) * std::sqrt(a2 * a2 + b2 * b2)));
}

double lines_par_angle_2d(double f1, double g1, double /*x01*/, double /*y01*/, double f2, double g2,
                          double /*x02*/, double /*y02*/) {
  return arc_cosine((f1 * f2 + g1 * g2) / (std::sqrt(f1 * f1 + g1 * g1) * std::sqrt(f2 * f2 + g2 * g2)));
}

double lines_imp_dist_2d(double a1, double b1, double c1, double a2, double b2, double c2) {
  if (a1 == 0.0 && b1 == 0.0) report::fatal("LINES_IMP_DIST_2D", "  Line 1 is degenerate.\n");
  if (a2 == 0.0 && b2 == 0.0) report::fatal("LINES_IMP_DIST_2D", "  Line 2 is degenerate.\n");
  if (a1 * b2 != a2 * b1) return 0.0;
  /* Normals facing opposite ways would add the offsets instead. */
  if (a1 * a2 + b1 * b2 < 0.0) {
    a2 = -a2;
    b2 = -b2;
    c2 = -c2;
  }
  // Scaling by the normals makes the offsets comparable: x - 1 = 0 and 2x - 6 = 0 give |-3 - (-1)|
  // = 2.
  return std::fabs(c2 / std::sqrt(a2 * a2 + b2 * b2) - c1 / std::sqrt(a1 * a1 + b1 * b1));
}

// Sets ival to 1 for a single crossing, 2 for the same line, 0 for distinct parallels, and -1 or
// -2 when the first or second line is degenerate. p holds a point only for 1 and is zero
// otherwise.
void lines_imp_int_2d(double a1, double b1, double c1, double a2, double b2, double c2, int* ival,
                      double p[2]) {
  p[0] = p[1] = 0.0;
  if (a1 == 0.0 && b1 == 0.0) {
    *ival = -1;
    return;
  }
  if (a2 == 0.0 && b2 == 0.0) {
    *ival = -2;
    return;
  }
  const double det = a1 * b2 - b1 * a2;
  if (det != 0.0) {
    *ival = 1;
    p[0] = (-c1 * b2 + c2 * b1) / det;
    p[1] = (c1 * a2 - c2 * a1) / det;
    return;
  }
  // For parallel lines one ratio decides; b1 stands in when a1 is 0, because it cannot be 0 as
  // well.
  const bool same = a1 == 0.0 ? c1 * b2 == b1 * c2 : c1 * a2 == a1 * c2;
  *ival = same ? 2 : 0;
}

void lines_exp_int_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                      int* ival, double p[2]) {
  *ival = 0;
  p[0] = p[1] = 0.0;
  // Coincident points must be found first, since line_exp2imp_2d treats them as fatal.
  const bool point1 = r8vec_eq(2, p1, p2), point2 = r8vec_eq(2, q1, q2);
  double a1 = 0.0, b1 = 0.0, c1 = 0.0, a2 = 0.0, b2 = 0.0, c2 = 0.0;
  if (!point1) line_exp2imp_2d(p1, p2, &a1, &b1, &c1);
  if (!point2) line_exp2imp_2d(q1, q2, &a2, &b2, &c2);
  /* A single point meets the other line when it lies on it exactly. */
  const double* single = nullptr;
  if (point1 && point2) {
    if (r8vec_eq(2, p1, q1)) single = p1;
  } else if (point1) {
    if (a2 * p1[0] + b2 * p1[1] + c2 == 0.0) single = p1;
  } else if (point2) {
    if (a1 * q1[0] + b1 * q1[1] + c1 == 0.0) single = q1;
  } else {
    lines_imp_int_2d(a1, b1, c1, a2, b2, c2, ival, p);
    return;
  }
  if (single) {
    *ival = 1;
    p[0] = single[0];
    p[1] = single[1];
  }
}

// Solves x1 + f1 t1 = x2 + f2 t2 and the matching y equation. Parallel lines give zeros
// throughout, which a real crossing at the origin can also give, so a caller that must tell them
// apart tests the directions itself.
void lines_par_int_2d(double f1, double g1, double x1, double y1, double f2, double g2, double x2,
                      double y2, double* t1, double* t2, double p[2]) {
  const double det = f2 * g1 - f1 * g2;
  if (det == 0.0) {
    *t1 = *t2 = 0.0;
    p[0] = p[1] = 0.0;
    return;
  }
  const double dx = x2 - x1, dy = y2 - y1;
  *t1 = (f2 * dy - g2 * dx) / det;
  *t2 = (f1 * dy - g1 * dx) / det;
  p[0] = x1 + f1 * *t1;
  p[1] = y1 + g1 * *t1;
}

}  // namespace geometry
}  // namespace jx
