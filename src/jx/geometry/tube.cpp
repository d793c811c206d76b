#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* p1 turned about pc by k sides of the regular n-gon. */
void corner(const double pc[2], const double p1[2], int n, int k, double q[2]) {
  vector_rotate_base_2d(p1, pc, k * (360.0 / n) * k::deg_to_rad, q);
}

/* The side of the sector that holds p: q1 -> q2 counter-clockwise. */
void sector_side(const double pc[2], const double p1[2], int n, const double p[2], double q1[2], double q2[2]) {
  const int sector = static_cast<int>(angle_deg_2d(p1, pc, p) / (360.0 / n));
  corner(pc, p1, n, sector, q1);
  corner(pc, p1, n, sector + 1, q2);
}

}  // namespace

double shape_point_dist_2d(const double pc[2], const double p1[2], int n, const double p[2]) {
  const double r = r8vec_distance(2, pc, p1);
  const double d = r8vec_distance(2, pc, p);
  if (r == 0.0) return d;
  if (d == 0.0) return r * std::cos(k::pi / n);
  double q1[2], q2[2];
  sector_side(pc, p1, n, p, q1, q2);
  return segment_point_dist_2d(q1, q2, p);
}

void shape_point_near_2d(const double pc[2], const double p1[2], int n, const double p[2], double pn[2], double* dist) {
  const double r = r8vec_distance(2, pc, p1);
  const double d = r8vec_distance(2, pc, p);
  if (r == 0.0) {
    r8vec_copy(2, pc, pn);
    *dist = d;
    return;
  }
  if (d == 0.0) {
    /* The middle of the side from p1 to its clockwise neighbour. */
    const double theta = k::pi / n, c = std::cos(theta), s = std::sin(theta);
    const double x = p1[0] - pc[0], y = p1[1] - pc[1];
    pn[0] = pc[0] + c * (c * x + s * y);
    pn[1] = pc[1] + c * (-s * x + c * y);
    *dist = r * c;
    return;
  }
  double q1[2], q2[2], t;
  sector_side(pc, p1, n, p, q1, q2);
  segment_point_near_2d(q1, q2, p, pn, dist, &t);
}

void shape_ray_int_2d(const double pc[2], const double p1[2], int n, const double pa[2], const double pb[2],
                      double pi[2]) {
  if (r8vec_distance(2, pc, p1) == 0.0) report::fatal("SHAPE_RAY_INT_2D", "  The shape has radius zero.\n");
  double q1[2], q2[2];
  r8vec_copy(2, p1, q2);
  for (int k = 1; k <= n; ++k) {
    r8vec_copy(2, q2, q1);
    corner(pc, p1, n, k, q2);
    /* The side seen from pa under an angle that holds the ray. */
    if (angle_deg_2d(q1, pa, pb) <= angle_deg_2d(q1, pa, q2)) {
      int ival;
      lines_exp_int_2d(pa, pb, q1, q2, &ival, pi);
      /* A side on the ray's own line, or a ray of no length, crosses at no
         one point. */
      if (ival == 1) return;
    }
  }
  report::fatal("SHAPE_RAY_INT_2D", "  Cannot find intersection of ray and shape.\n");
}

void tube_2d(double dist, int n, const double p[], double p1[], double p2[]) {
  if (n < 3) report::fatal("TUBE_2D", report::text("  N must be at least 3\n  but your input value was N = ", n, "\n"));
  for (int j = 0; j < n - 1; ++j)
    if (r8vec_eq(2, p + 2 * j, p + 2 * (j + 1)))
      report::fatal("TUBE_2D", report::text("  P[1:2,J] = P[1:2,J+1] for J = ", j, "\n  P[0,J] = ", p[2 * j],
                                            "\n  P[1,J] = ", p[2 * j + 1], "\n"));
  for (int j = 0; j < n; ++j) {
    const double* a = p + 2 * (j == 0 ? 0 : j - 1);
    const double* b = p + 2 * (j == n - 1 ? n - 1 : j + 1);
    angle_box_2d(dist, a, p + 2 * j, b, p1 + 2 * j, p2 + 2 * j);
  }
  /* The ends reach one half-width past the first and the last point. */
  const double* ends[2][2] = {{p, p + 2}, {p + 2 * (n - 2), p + 2 * (n - 1)}};
  const int at[2] = {0, n - 1};
  const double sign[2] = {-1.0, 1.0};
  for (int e = 0; e < 2; ++e) {
    const double dx = ends[e][1][0] - ends[e][0][0], dy = ends[e][1][1] - ends[e][0][1];
    const double len = std::sqrt(dx * dx + dy * dy);
    for (double* q : {p1 + 2 * at[e], p2 + 2 * at[e]}) {
      q[0] += sign[e] * dist * dx / len;
      q[1] += sign[e] * dist * dy / len;
    }
  }
  /* p1 keeps to one side of every segment. */
  for (int j = 1; j < n; ++j) {
    const double* u = p + 2 * (j - 1);
    const double* w = p + 2 * j;
    const double a = u[1] - w[1], b = w[0] - u[0], c = u[0] * w[1] - w[0] * u[1];
    auto side = [&](const double q[2]) { return a * q[0] + b * q[1] + c < 0.0 ? -1 : 1; };
    if (side(p1 + 2 * (j - 1)) != side(p1 + 2 * j)) r8vec_swap(2, p1 + 2 * j, p2 + 2 * j);
  }
}

}  // namespace geometry
}  // namespace jx
