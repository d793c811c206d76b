/*
 * Measures angles, distances and nearest points between lines in 3D, with a few routines for n
 * dimensions. Lines come as two points or as a base point with a direction, and the shared helpers
 * work on the differences of the points. The distance is found in two ways: by projecting onto the
 * common normal, or by locating the nearest points and measuring between them. Degenerate lines
 * are handled differently from routine to routine, so check that before swapping one for another.
 */
#include <cmath>
#include <iostream>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* d1 = p2 - p1, d2 = q2 - q1. */
struct Directions {
  double d1[3], d2[3];
  Directions(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
    for (int i = 0; i < 3; ++i) {
      d1[i] = p2[i] - p1[i];
      d2[i] = q2[i] - q1[i];
    }
  }
};

/* The parameters of the nearest points p1 + t1·d1 and q1 + t2·d2. Parallel
   lines measure from p1; a degenerate second line gives t2 = 0 where the
   quotients would be 0/0. */
void nearest_parameters(const double p1[3], const double p2[3], const double q1[3], const double q2[3],
                        double* t1, double* t2) {
  const Directions dir(p1, p2, q1, q2);
  double w[3];
  for (int i = 0; i < 3; ++i) w[i] = p1[i] - q1[i];
  const double a = r8vec_dot_product(3, dir.d1, dir.d1), b = r8vec_dot_product(3, dir.d1, dir.d2),
               c = r8vec_dot_product(3, dir.d2, dir.d2), d = r8vec_dot_product(3, dir.d1, w),
               e = r8vec_dot_product(3, dir.d2, w);
  // Setting both derivatives of the squared distance to zero gives a 2 by 2 system with this
  // determinant. It is zero when the directions are parallel or one is null.
  const double det = b * b - a * c;
  if (det != 0.0) {
    *t1 = (c * d - b * e) / det;
    *t2 = (b * d - a * e) / det;
    return;
  }
  *t1 = 0.0;
  // With t1 fixed at 0, either equation gives t2, and the larger divisor is used. For p1 = (0, 0,
  // 0), d1 = (1, 0, 0), q1 = (2, 1, 0) and d2 = (2, 0, 0), b = 2 and c = 4, so t2 = e / c = -4 / 4
  // = -1, which reaches (0, 1, 0), straight across from p1.
  if (c == 0.0) *t2 = 0.0;
  else if (std::fabs(c) <= std::fabs(b)) *t2 = d / b;
  else *t2 = e / c;
}

/* The angle between two directions of n components whose lengths are a and
   b, both nonzero. */
double direction_angle(int n, const double p1[], const double p2[], const double q1[], const double q2[],
                       double a, double b) {
  double dot = 0.0;
  for (int i = 0; i < n; ++i) dot += (p2[i] - p1[i]) * (q2[i] - q1[i]);
  return arc_cosine(dot / (a * b));
}

}  // namespace

bool line_exp_is_degenerate_nd(int n, const double p1[], const double p2[]) { return r8vec_eq(n, p1, p2); }

// Coincident points yield the direction (0, 0, 0) without an error. Otherwise it has unit length
// and is reversed when its x part is negative; with x = 0 the sign still depends on the order of
// the points.
void line_exp2par_3d(const double p1[3], const double p2[3], double* f, double* g, double* h, double* x0,
                     double* y0, double* z0) {
  double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double norm = r8vec_norm(3, d);
  if (norm == 0.0) {
    r8vec_zero(3, d);
  } else {
    for (double& v : d) v /= norm;
  }
  if (d[0] < 0.0)
    for (double& v : d) v = -v;
  *f = d[0];
  *g = d[1];
  *h = d[2];
  *x0 = p1[0];
  *y0 = p1[1];
  *z0 = p1[2];
}

// The squared dot product equals the product of the squared lengths only for parallel vectors: (1,
// 2, 2) and (2, 4, 4) give 18 * 18 = 9 * 36. The test is exact, and a null direction passes as
// parallel.
bool lines_exp_parallel_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  const Directions dir(p1, p2, q1, q2);
  const double dot = r8vec_dot_product(3, dir.d1, dir.d2);
  return dot * dot == r8vec_normsq(3, dir.d1) * r8vec_normsq(3, dir.d2);
}

// A degenerate line prints a warning and returns r8_huge(), so callers must check for that value
// before using the angle.
double lines_exp_angle_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  const double a = r8vec_norm_affine(3, p1, p2), b = r8vec_norm_affine(3, q1, q2);
  if (a <= 0.0 || b <= 0.0) {
    report::warning(std::cout, "LINES_EXP_ANGLE_3D", "  One of the lines is degenerate!\n");
    return r8_huge();
  }
  return direction_angle(3, p1, p2, q1, q2, a, b);
}

// Unlike the 3D routine, this one stops with a fatal report on a degenerate line. The dimension
// comes last in the argument list.
double lines_exp_angle_nd(const double p1[], const double p2[], const double q1[], const double q2[], int n) {
  const double a = r8vec_norm_affine(n, p1, p2), b = r8vec_norm_affine(n, q1, q2);
  if (n <= 0 || a == 0.0 || b == 0.0) report::fatal("LINES_EXP_ANGLE_ND", "  One of the lines is degenerate!\n");
  return direction_angle(n, p1, p2, q1, q2, a, b);
}

double lines_par_angle_3d(double f1, double g1, double h1, double /*x01*/, double /*y01*/, double /*z01*/,
                          double f2, double g2, double h2, double /*x02*/, double /*y02*/, double /*z02*/) {
  const double u[3] = {f1, g1, h1}, v[3] = {f2, g2, h2};
  // Both directions need a nonzero length, though not unit length, since the quotient removes the
  // scale.
  return arc_cosine(r8vec_dot_product(3, u, v) / (r8vec_norm(3, u) * r8vec_norm(3, v)));
}

// The cross product is perpendicular to both lines, so the part of q1 - p1 along it is the gap
// between them.
double lines_exp_dist_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  const Directions dir(p1, p2, q1, q2);
  double* n = r8vec_cross_product_3d(dir.d1, dir.d2);
  const double norm = r8vec_norm(3, n);
  double dist;
  // Parallel directions have no single common normal; every point of the second line is then
  // equally far from the first, so q1 will do.
  if (norm == 0.0) {
    dist = line_exp_point_dist_3d(p1, p2, q1);
  } else {
    const double w[3] = {q1[0] - p1[0], q1[1] - p1[1], q1[2] - p1[2]};
    dist = std::fabs(r8vec_dot_product(3, w, n)) / norm;
  }
  // The cross product array belongs to this routine and is still needed in the second branch, so
  // it is released after both.
  delete[] n;
  return dist;
}

// Goes through the nearest points, so parallel lines are settled by nearest_parameters instead of
// a separate point-to-line distance.
double lines_exp_dist_3d_2(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  double pn1[3], pn2[3];
  lines_exp_near_3d(p1, p2, q1, q2, pn1, pn2);
  return r8vec_distance(3, pn1, pn2);
}

// The parameters are not limited to 0..1, so the points may lie outside the stretches between the
// given points.
void lines_exp_near_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3],
                       double pn1[3], double pn2[3]) {
  double t1, t2;
  nearest_parameters(p1, p2, q1, q2, &t1, &t2);
  for (int i = 0; i < 3; ++i) {
    pn1[i] = p1[i] + t1 * (p2[i] - p1[i]);
    pn2[i] = q1[i] + t2 * (q2[i] - q1[i]);
  }
}

double lines_par_dist_3d(double f1, double g1, double h1, double x1, double y1, double z1, double f2,
                         double g2, double h2, double x2, double y2, double z2) {
  // The same projection as in lines_exp_dist_3d, with the cross product written out. The
  // directions need not be unit vectors, as the result is divided by its length.
  const double n[3] = {g1 * h2 - h1 * g2, h1 * f2 - f1 * h2, f1 * g2 - g1 * f2};
  const double p2[3] = {x2, y2, z2};
  const double norm = r8vec_norm(3, n);
  if (norm == 0.0) return line_par_point_dist_3d(f1, g1, h1, x1, y1, z1, p2);
  const double w[3] = {x2 - x1, y2 - y1, z2 - z1};
  return std::fabs(r8vec_dot_product(3, n, w)) / norm;
}

}  // namespace geometry
}  // namespace jx
