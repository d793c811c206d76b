#include <cmath>
#include <iostream>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* pc + u·(cos psi, sin psi) + v·(-sin psi, cos psi). */
void rotated(const double pc[2], double cpsi, double spsi, double u, double v, double p[2]) {
  p[0] = pc[0] + u * cpsi - v * spsi;
  p[1] = pc[1] + u * spsi + v * cpsi;
}

/* sign(c)·|c|^e, with the sign of 0 taken as +. */
double signed_power(double c, double e) {
  const double m = std::pow(std::fabs(c), e);
  return c < 0.0 ? -m : m;
}

/* The nearest point of (A cos t, B sin t) to (x, y), all four >= 0, as
   (qx, qy) in the first quadrant. */
void nearest_in_quadrant(double a, double b, double x, double y, double* qx, double* qy) {
  /* On an axis: its end, unless the point lies inside the evolute's cusp on
     the major axis, where the nearest points leave the axis. */
  if (y == 0.0) {
    if (a * a - b * b <= x * a) {
      *qx = a;
      *qy = 0.0;
    } else {
      const double c = x * a / (a * a - b * b);
      *qx = a * c;
      *qy = b * std::sqrt(1.0 - c * c);
    }
    return;
  }
  if (x == 0.0) {
    if (b * b - a * a <= y * b) {
      *qx = 0.0;
      *qy = b;
    } else {
      const double s = y * b / (b * b - a * a);
      *qx = a * std::sqrt(1.0 - s * s);
      *qy = b * s;
    }
    return;
  }
  /* Off the axes the derivative of the half squared distance,
     f(t) = (x - A cos t)·A sin t - (y - B sin t)·B cos t, has one root in
     (0, π/2): f(0) < 0 < f(π/2). */
  const double tol = 100.0 * r8_epsilon();
  double lo = 0.0, hi = k::half_pi, t = 0.0, f = 0.0;
  bool converged = false;
  for (int i = 0; i < 101 && !converged; ++i) {
    t = 0.5 * (lo + hi);
    f = (x - a * std::cos(t)) * a * std::sin(t) - (y - b * std::sin(t)) * b * std::cos(t);
    converged = std::fabs(f) <= tol || t == lo || t == hi;
    if (f < 0.0) lo = t;
    else hi = t;
  }
  if (!converged)
    report::warning(std::cout, "ELLIPSE_POINT_NEAR_2D",
                    report::text("  Reached iteration limit.\n  T = ", t, "\n  F = ", f, "\n"));
  *qx = a * std::cos(t);
  *qy = b * std::sin(t);
}

}  // namespace

double ellipse_area_2d(double a, double b) { return k::pi * a * b; }

double* ellipse_point_near_2d(double a, double b, const double p[2]) {
  double qx, qy;
  nearest_in_quadrant(std::fabs(a), std::fabs(b), std::fabs(p[0]), std::fabs(p[1]), &qx, &qy);
  return new double[2]{p[0] < 0.0 ? -qx : qx, p[1] < 0.0 ? -qy : qy};
}

double ellipse_point_dist_2d(double a, double b, const double p[2]) {
  double* q = ellipse_point_near_2d(a, b, p);
  const double d = points_dist_2d(p, q);
  delete[] q;
  return d;
}

void ellipse_points_2d(const double pc[2], double r1, double r2, double psi, int n, double p[]) {
  const double cpsi = std::cos(psi), spsi = std::sin(psi);
  for (int i = 0; i < n; ++i) {
    const double theta = k::two_pi * i / n;
    rotated(pc, cpsi, spsi, r1 * std::cos(theta), r2 * std::sin(theta), p + 2 * i);
  }
}

void ellipse_points_arc_2d(const double pc[2], double r1, double r2, double psi, double theta1, double theta2,
                           int n, double p[]) {
  if (n < 1) return;
  const double cpsi = std::cos(psi), spsi = std::sin(psi);
  const double end = theta1 + r8_modp(theta2 - theta1, k::two_pi);
  for (int i = 0; i < n; ++i) {
    const double theta = n == 1 ? 0.5 * (theta1 + end) : ((n - 1 - i) * theta1 + i * end) / (n - 1);
    rotated(pc, cpsi, spsi, r1 * std::cos(theta), r2 * std::sin(theta), p + 2 * i);
  }
}

void super_ellipse_points_2d(const double pc[2], double r1, double r2, double expo, double psi, int n,
                             double p[]) {
  const double cpsi = std::cos(psi), spsi = std::sin(psi);
  for (int i = 0; i < n; ++i) {
    const double theta = k::two_pi * i / n;
    rotated(pc, cpsi, spsi, r1 * signed_power(std::cos(theta), expo), r2 * signed_power(std::sin(theta), expo),
            p + 2 * i);
  }
}

double annulus_area_2d(double r1, double r2) { return k::pi * (r2 - r1) * (r1 + r2); }

double annulus_sector_area_2d(double r1, double r2, double theta1, double theta2) {
  return 0.5 * (theta2 - theta1) * (r1 + r2) * (r2 - r1);
}

double* annulus_sector_centroid_2d(const double pc[2], double r1, double r2, double theta1, double theta2) {
  const double alpha = theta2 - theta1;
  const double d =
      4.0 * std::sin(0.5 * alpha) / (3.0 * alpha) * (r1 * r1 + r1 * r2 + r2 * r2) / (r1 + r2);
  const double m = theta1 + 0.5 * alpha;
  return new double[2]{pc[0] + d * std::cos(m), pc[1] + d * std::sin(m)};
}

double disk_point_dist_3d(const double pc[3], double r, const double axis[3], const double p[3]) {
  if (r8vec_eq(3, p, pc)) return 0.0;
  const double na = r8vec_norm(3, axis);
  if (na <= 0.0) return -r8_huge();
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = p[i] - pc[i];
  const double h = r8vec_dot_product(3, axis, v) / na;
  if (r8vec_norm(3, v) <= r && h == 0.0) return 0.0;
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = v[i] - h * axis[i] / na;
  const double nq = r8vec_norm(3, q);
  if (nq <= r) return std::fabs(h);
  return std::sqrt(h * h + (nq - r) * (nq - r));
}

}  // namespace geometry
}  // namespace jx
