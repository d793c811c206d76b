/*
 * Converts circles between point and centre-radius forms, places points on them, intersects them
 * with lines and each other, and measures sectors and lunes. Angles are in radians and
 * counter-clockwise. The containment, nearest-point and arc-sampling functions reduce an opening
 * with turn, so an arc may pass through angle 0, while the area and centroid functions take theta2
 * - theta1 as it stands. Functions that return a pointer hand over an array the caller must
 * delete[].
 */
#include <cmath>
#include <iomanip>
#include <iostream>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* An angle reduced into [0, 2π). */
double turn(double x) { return r8_modp(x, k::two_pi); }

/* pc + r·(cos a, sin a). */
void on_circle(double r, const double pc[2], double a, double p[2]) {
  p[0] = pc[0] + r * std::cos(a);
  p[1] = pc[1] + r * std::sin(a);
}

/* pc + d·(cos m, sin m) with m the middle of the opening, new double[2]. */
double* along_middle(const double pc[2], double d, double theta1, double alpha) {
  double* c = new double[2];
  on_circle(d, pc, theta1 + 0.5 * alpha, c);
  return c;
}

/* (x1 - x2)·(py - y2) - (y1 - y2)·(px - x2) = 0: p on the line a b. */
bool on_line(const double a[2], const double b[2], const double p[2]) {
  return (a[0] - b[0]) * (p[1] - b[1]) - (a[1] - b[1]) * (p[0] - b[0]) == 0.0;
}

}  // namespace

double circle_area_2d(double r) { return k::pi * r * r; }

void circle_dia2imp_2d(const double p1[2], const double p2[2], double* r, double pc[2]) {
  *r = 0.5 * points_dist_2d(p1, p2);
  pc[0] = 0.5 * (p1[0] + p2[0]);
  pc[1] = 0.5 * (p1[1] + p2[1]);
}

// The circle through three points. Distinct collinear points have none, which is reported as r =
// -1 with the centre at the origin, so callers must check the sign of r before using the result.
void circle_exp2imp_2d(const double p1[2], const double p2[2], const double p3[2], double* r, double pc[2]) {
  const bool e12 = r8vec_eq(2, p1, p2), e13 = r8vec_eq(2, p1, p3), e23 = r8vec_eq(2, p2, p3);
  if (e12 && e13) {
    *r = 0.0;
    pc[0] = p1[0];
    pc[1] = p1[1];
    return;
  }
  /* Two equal points leave the circle on the diameter to the third. */
  if (e12) return circle_dia2imp_2d(p1, p3, r, pc);
  if (e13 || e23) return circle_dia2imp_2d(p1, p2, r, pc);
  // Twice the signed area of the triangle, and also the determinant of the system solved below, so
  // zero has to be handled before the division.
  const double d = (p2[0] - p1[0]) * (p3[1] - p2[1]) - (p2[1] - p1[1]) * (p3[0] - p2[0]);
  if (d == 0.0) {
    *r = -1.0;
    pc[0] = pc[1] = 0.0;
    return;
  }
  // e and f are |p2|² - |p1|² and |p3|² - |p1|². The centre satisfies 2(p2 - p1)·pc = e and 2(p3 -
  // p1)·pc = f, solved by Cramer's rule. For (0, 0), (2, 0), (0, 2): d = 4, e = f = 4, and the
  // centre is (1, 1).
  const double e = (p2[0] - p1[0]) * (p1[0] + p2[0]) + (p2[1] - p1[1]) * (p1[1] + p2[1]);
  const double f = (p3[0] - p1[0]) * (p1[0] + p3[0]) + (p3[1] - p1[1]) * (p1[1] + p3[1]);
  pc[0] = ((p3[1] - p1[1]) * e - (p2[1] - p1[1]) * f) / (2.0 * d);
  pc[1] = ((p2[0] - p1[0]) * f - (p3[0] - p1[0]) * e) / (2.0 * d);
  *r = points_dist_2d(p1, pc);
}

void circle_imp2exp_2d(double r, const double pc[2], double p1[2], double p2[2], double p3[2]) {
  /* cos and sin of 0, 2π/3 and 4π/3 as the doubles they round to. */
  static const double c[3] = {1.0, -0.4999999999999998, -0.5000000000000004};
  static const double s[3] = {0.0, 0.8660254037844387, -0.8660254037844384};
  double* p[3] = {p1, p2, p3};
  for (int i = 0; i < 3; ++i) {
    p[i][0] = pc[0] + r * c[i];
    p[i][1] = pc[1] + r * s[i];
  }
}

// The two centres of radius r through p1 and p2, as x, y, x, y. They lie on the perpendicular
// bisector, h either side of the midpoint. When the points are more than 2r apart no such circle
// exists and the midpoint is returned twice. The points must differ, since b is a divisor.
double* circle_ppr2imp_2d(const double p1[2], const double p2[2], double r) {
  const double b = points_dist_2d(p1, p2);
  const double mx = 0.5 * (p1[0] + p2[0]), my = 0.5 * (p1[1] + p2[1]);
  if (2.0 * r < b) return new double[4]{mx, my, mx, my};
  // Equals sqrt(r² - b²/4), factored to lose less to cancellation when r is close to b/2. For r =
  // 5 and b = 6 it is sqrt(8·2) = 4.
  const double h = std::sqrt((r + 0.5 * b) * (r - 0.5 * b));
  const double nx = h * (p2[1] - p1[1]) / b, ny = -h * (p2[0] - p1[0]) / b;
  return new double[4]{mx + nx, my + ny, mx - nx, my - ny};
}

// The 3D counterpart of circle_ppr2imp_2d, with p3 fixing the plane. The first centre in pc is on
// p3's side of the chord p1 p2 and the second opposite it; both are the chord's midpoint when r is
// too small. p3 must be off the line p1 p2, or w has no length to divide by.
void circle_pppr2imp_3d(const double p1[3], const double p2[3], const double p3[3], double r, double pc[6],
                        double normal[3]) {
  plane_exp_normal_3d(p1, p2, p3, normal);
  const double b = points_dist_3d(p1, p2);
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = 0.5 * (p1[i] + p2[i]);
  if (2.0 * r < b) {
    r8vec_copy(3, m, pc);
    r8vec_copy(3, m, pc + 3);
    return;
  }
  const double h = std::sqrt((r + 0.5 * b) * (r - 0.5 * b));
  /* Toward p3 across the chord. */
  const double along = r8vec_dot_product_affine(3, p1, p3, p2) / (b * b);
  double w[3];
  // Removes from p3 - p1 its part along the chord, leaving the in-plane direction at right angles
  // to it.
  for (int i = 0; i < 3; ++i) w[i] = (p3[i] - p1[i]) - along * (p2[i] - p1[i]);
  const double nw = r8vec_norm(3, w);
  for (int i = 0; i < 3; ++i) {
    pc[i] = m[i] + h * w[i] / nw;
    pc[3 + i] = m[i] - h * w[i] / nw;
  }
}

// Centres of the circles of radius r tangent to both lines, one for each choice of sides, four x,
// y pairs in all. Each is where the two lines, shifted by r along their normals, cross. A pair of
// sides without a solution is filled with r8_huge(), so callers should test for it.
double* circle_llr2imp_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                          double r) {
  double* f = line_exp_normal_2d(p1, p2);
  double* g = line_exp_normal_2d(q1, q2);
  // Stored by columns: p2 - p1, then q1 - q2. The second is reversed so that both unknowns stand
  // on the left of the equation, and only the first, st[0], is needed to place the centre.
  const double a[4] = {p2[0] - p1[0], p2[1] - p1[1], q1[0] - q2[0], q1[1] - q2[1]};
  static const double sign[4][2] = {{1.0, 1.0}, {1.0, -1.0}, {-1.0, 1.0}, {-1.0, -1.0}};
  double* pc = new double[8];
  for (int k = 0; k < 4; ++k) {
    const double e1 = sign[k][0] * r, e2 = sign[k][1] * r;
    double b[2], det;
    for (int i = 0; i < 2; ++i) b[i] = q1[i] - p1[i] + e1 * f[i] + e2 * g[i];
    double* st = r8mat_solve_2d(a, b, &det);
    /* Parallel lines: no centre at this pair of sides. */
    for (int i = 0; i < 2; ++i) pc[2 * k + i] = st ? p1[i] + st[0] * a[i] - e1 * f[i] : r8_huge();
    delete[] st;
  }
  delete[] f;
  delete[] g;
  return pc;
}

bool circle_imp_contains_point_2d(double r, const double pc[2], const double p[2]) {
  return r8vec_normsq_affine(2, pc, p) <= r * r;
}

int circle_exp_contains_point_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]) {
  const bool e12 = r8vec_eq(2, p1, p2), e13 = r8vec_eq(2, p1, p3);
  if (!e12 && !e13) {
    if ((p3[1] - p2[1]) * (p1[0] - p2[0]) - (p3[0] - p2[0]) * (p1[1] - p2[1]) == 0.0)
      return on_line(p1, p2, p) ? 2 : 3;
    const double* q[4] = {p1, p2, p3, p};
    double a[16];
    for (int i = 0; i < 4; ++i) {
      a[i] = q[i][0];
      a[i + 4] = q[i][1];
      a[i + 8] = q[i][0] * q[i][0] + q[i][1] * q[i][1];
      a[i + 12] = 1.0;
    }
    const double det = r8mat_det_4d(a);
    if (det < 0.0) return 1;
    if (0.0 < det) return -1;
    return 0;
  }
  // Here p1 equals p2 or p3. If it differs from p2 then p3 repeats p1, and p1 p2 is the line to
  // test; 4 and 5 mean on and off that line, 6 and 7 on and off the single point left when all
  // three coincide.
  if (!e12) return on_line(p1, p2, p) ? 4 : 5;
  if (!r8vec_eq(2, p3, p1)) return on_line(p1, p3, p) ? 4 : 5;
  return r8vec_eq(2, p, p1) ? 6 : 7;
}

bool circle_sector_contains_point_2d(double r, const double pc[2], double theta1, double theta2,
                                     const double p[2]) {
  if (r * r < r8vec_normsq_affine(2, pc, p)) return false;
  const double theta = atan4(p[1] - pc[1], p[0] - pc[0]);
  // Both angles are measured from theta1, so a sector across angle 0 needs no special case. With
  // theta1 = 6 and theta2 = 7 the opening is 1, and a point at angle 0.2 is at about 0.48, inside.
  return turn(theta - theta1) <= turn(theta2 - theta1);
}

// The root of |d² - r²|, not the gap |d - r|. For r = 3 and a point 5 from the centre it is 4, the
// length of the tangent, while circle_imp_point_near_2d returns 2.
double circle_imp_point_dist_2d(double r, const double pc[2], const double p[2]) {
  return std::sqrt(std::fabs(r8vec_normsq_affine(2, pc, p) - r * r));
}

double circle_imp_point_dist_signed_2d(double r, const double pc[2], const double p[2]) {
  const double d = circle_imp_point_dist_2d(r, pc, p);
  return r8vec_normsq_affine(2, pc, p) < r * r ? -d : d;
}

double circle_imp_point_near_2d(double r, const double pc[2], const double p[2], double pn[2]) {
  if (r8vec_eq(2, p, pc)) {
    // At the centre all points of the circle are equally near and p - pc has no direction, so the
    // point at 45 degrees is chosen.
    pn[0] = pc[0] + r / 1.4142135623730951;
    pn[1] = pc[1] + r / 1.4142135623730951;
    return r;
  }
  const double d = points_dist_2d(p, pc);
  for (int i = 0; i < 2; ++i) pn[i] = pc[i] + r * (p[i] - pc[i]) / d;
  return std::fabs(d - r);
}

void circle_arc_point_near_2d(double r, const double pc[2], double theta1, double theta2, const double p[2],
                              double pn[2], double* dist) {
  const double opening = turn(theta2 - theta1);
  if (r == 0.0) {
    r8vec_copy(2, pc, pn);
  } else if (r8vec_eq(2, p, pc)) {
    /* Every point of the arc is r away: its start. */
    on_circle(r, pc, theta1, pn);
  } else {
    const double theta = atan4(p[1] - pc[1], p[0] - pc[0]);
    if (turn(theta - theta1) <= opening) {
      const double d = points_dist_2d(p, pc);
      for (int i = 0; i < 2; ++i) pn[i] = pc[i] + r * (p[i] - pc[i]) / d;
    } else {
      /* Outside the arc's angle: the end on p's side of the arc's middle,
         also for an arc that passes through the angle 0. */
      const double mu = turn(theta - (theta1 + 0.5 * opening));
      on_circle(r, pc, mu <= k::pi ? theta2 : theta1, pn);
    }
  }
  *dist = points_dist_2d(p, pn);
}

double* circle_imp_points_2d(double r, const double pc[2], int n) {
  double* p = new double[2 * n];
  // Dividing by n, not n - 1, keeps the last point from repeating the first.
  for (int i = 0; i < n; ++i) on_circle(r, pc, k::two_pi * i / n, p + 2 * i);
  return p;
}

double* circle_imp_points_3d(double r, const double pc[3], const double nc[3], int n) {
  double b1[3], b2[3];
  // b1 and b2 span the circle's plane, so cos and sin weights on them trace the circle there.
  plane_normal_basis_3d(pc, nc, b1, b2);
  double* p = new double[3 * n];
  for (int i = 0; i < n; ++i) {
    const double a = k::two_pi * i / n, c = std::cos(a), s = std::sin(a);
    for (int j = 0; j < 3; ++j) p[3 * i + j] = pc[j] + r * (c * b1[j] + s * b2[j]);
  }
  return p;
}

void circle_imp_points_arc_2d(double r, const double pc[2], double theta1, double theta2, int n, double p[]) {
  // Raises the end to at or above theta1 so that the interpolation runs counter-clockwise: 6 to 1
  // becomes 6 to about 7.28. A single point goes to the middle, as n - 1 would be a zero divisor.
  const double end = theta1 + turn(theta2 - theta1);
  if (n == 1) {
    on_circle(r, pc, 0.5 * (theta1 + end), p);
    return;
  }
  for (int i = 0; i < n; ++i) on_circle(r, pc, ((n - 1 - i) * theta1 + i * end) / (n - 1), p + 2 * i);
}

// Intersects the circle with the line (x0, y0) + t·(f, g). The direction need not have unit length
// but must not be zero, since h is a divisor. Two points come in order of increasing t; with no
// intersection p is left untouched.
void circle_imp_line_par_int_2d(double r, const double pc[2], double x0, double y0, double f, double g,
                                int* int_num, double p[4]) {
  const double h = f * f + g * g;
  const double ux = pc[0] - x0, uy = pc[1] - y0;
  const double c = f * uy - g * ux;
  // A quarter of the discriminant of the quadratic in t, as c² + w² = h·|u|². For r = 5 about the
  // origin, the line from (0, 3) along (2, 0) has h = 4, c = -6, d = 64, w = 0, so t = ±2 and x =
  // ±4.
  const double d = h * r * r - c * c;
  const double w = f * ux + g * uy;
  if (d < 0.0) {
    *int_num = 0;
    return;
  }
  if (d == 0.0) {
    *int_num = 1;
    p[0] = x0 + (w / h) * f;
    p[1] = y0 + (w / h) * g;
    return;
  }
  *int_num = 2;
  const double root = std::sqrt(d);
  const double t[2] = {(w - root) / h, (w + root) / h};
  for (int i = 0; i < 2; ++i) {
    p[2 * i] = x0 + t[i] * f;
    p[2 * i + 1] = y0 + t[i] * g;
  }
}

// Sets int_num to 0, 1 or 2 for the number of points, or to 3 when the circles coincide. p is
// zeroed first, so unused entries read as 0. Centres that agree to rounding are settled before t,
// their squared distance, is used as a divisor.
void circles_imp_int_2d(double r1, const double pc1[2], double r2, const double pc2[2], int* int_num,
                        double p[4]) {
  const double eps = r8_epsilon();
  r8vec_zero(4, p);
  const double x1 = pc1[0], y1 = pc1[1], x2 = pc2[0], y2 = pc2[1];
  if ((std::fabs(x1 - x2) + std::fabs(y1 - y2)) / 2.0 <=
      eps * (std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2) + 1.0) / 5.0) {
    *int_num = std::fabs(r1 - r2) <= eps * (std::fabs(r1) + std::fabs(r2) + 1.0) / 3.0 ? 3 : 0;
    return;
  }
  const double t = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
  const double d = 2.0 * t * (r1 * r1 + r2 * r2) - t * t - (r1 + r2) * (r1 + r2) * (r1 - r2) * (r1 - r2);
  if (d < -eps) {
    *int_num = 0;
    return;
  }
  // v/2 is the fraction of the way from pc1 to pc2 at which the common chord crosses. For radii 5
  // at (0, 0) and (6, 0): t = 36, d = 2304, v = 1, k2 = 2/3, giving (3, 4) and (3, -4).
  const double v = (t + r1 * r1 - r2 * r2) / t;
  const double mx = x1 + 0.5 * v * (x2 - x1), my = y1 + 0.5 * v * (y2 - y1);
  if (d < eps) {
    *int_num = 1;
    p[0] = mx;
    p[1] = my;
    return;
  }
  *int_num = 2;
  const double k2 = std::sqrt(d) / (2.0 * t);
  p[0] = mx - k2 * (y2 - y1);
  p[1] = my + k2 * (x2 - x1);
  p[2] = mx + k2 * (y2 - y1);
  p[3] = my - k2 * (x2 - x1);
}

double circle_sector_area_2d(double r, const double /*pc*/[2], double theta1, double theta2) {
  // The opening is not reduced: a sector across angle 0 needs theta2 raised by 2π, or the area
  // comes out negative.
  return 0.5 * r * r * (theta2 - theta1);
}

double* circle_sector_centroid_2d(double r, const double pc[2], double theta1, double theta2) {
  const double alpha = theta2 - theta1;
  // As the opening shrinks, sin(α/2)/α tends to 1/2 and the distance to 2r/3, which replaces 0/0
  // at α = 0. A half disc gives 4r/(3π).
  const double d = alpha == 0.0 ? 2.0 * r / 3.0 : 4.0 * r * std::sin(0.5 * alpha) / (3.0 * alpha);
  return along_middle(pc, d, theta1, alpha);
}

double circle_lune_area_2d(double r, const double /*pc*/[2], double theta1, double theta2) {
  const double alpha = theta2 - theta1;
  return 0.5 * r * r * (alpha - std::sin(alpha));
}

double* circle_lune_centroid_2d(double r, const double pc[2], double theta1, double theta2) {
  const double alpha = theta2 - theta1;
  /* A lune too thin for α - sin α to leave a bit has its centroid at the
     arc, as the closed one does. */
  const double thin = alpha - std::sin(alpha);
  const double s = std::sin(0.5 * alpha);
  const double d = thin == 0.0 ? r : 4.0 * r * s * s * s / (3.0 * thin);
  return along_middle(pc, d, theta1, alpha);
}

double circle_triangle_area_2d(double r, const double /*pc*/[2], double theta1, double theta2) {
  // Negative for an opening between π and 2π, so that lune plus triangle still adds up to the
  // sector.
  return 0.5 * r * r * std::sin(theta2 - theta1);
}

void circle_triple_angles_2d(double r1, double r2, double r3, double* angle1, double* angle2, double* angle3) {
  // Three mutually tangent circles: their centres form a triangle whose sides are sums of radii,
  // and the cosine rule gives its angles. Radii 1, 2, 3 give sides 3, 4, 5 and a right angle at
  // the first centre.
  const double d12 = r1 + r2, d13 = r1 + r3, d23 = r2 + r3;
  *angle1 = arc_cosine((d12 * d12 + d13 * d13 - d23 * d23) / (2.0 * d12 * d13));
  *angle2 = arc_cosine((d23 * d23 + d12 * d12 - d13 * d13) / (2.0 * d12 * d23));
  *angle3 = arc_cosine((d23 * d23 + d13 * d13 - d12 * d12) / (2.0 * d23 * d13));
}

void circle_imp_print_2d(double r, const double pc[2], std::string title) {
  std::cout << "\n" << title << "\n\n";
  std::cout << "  Radius = " << r << "\n";
  std::cout << "  Center = (" << pc[0] << ",  " << pc[1] << ")\n";
}

void circle_imp_print_3d(double r, const double pc[3], const double nc[3], std::string title) {
  std::cout << "\n" << title << "\n\n";
  std::cout << "  Radius = " << r << "\n";
  std::cout << "  Center = (" << pc[0] << ", " << pc[1] << ", " << pc[2] << ")\n";
  std::cout << "  Normal = (" << nc[0] << ", " << nc[1] << ", " << nc[2] << ")\n";
}

void circle_sector_print_2d(double r, const double pc[2], double theta1, double theta2) {
  std::cout << "\n  Circular sector definition:\n\n";
  std::cout << "    Radius = " << std::setw(12) << r << "\n";
  std::cout << "    Center = " << std::setw(12) << pc[0] << "  " << std::setw(12) << pc[1] << "\n";
  std::cout << "    Theta  = " << std::setw(12) << theta1 << "  " << std::setw(12) << theta2 << "\n";
}

}  // namespace geometry
}  // namespace jx
