#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* atan2(y, x) moved into [0, 2π); 0 when both are 0 (a ray of zero length),
   tested before atan2 sees them. */
double sweep(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  double a = std::atan2(y, x);
  if (a < 0.0) a += k::two_pi;
  return a;
}

}  // namespace

double angle_deg_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const double ux = p1[0] - p2[0], uy = p1[1] - p2[1];
  const double vx = p3[0] - p2[0], vy = p3[1] - p2[1];
  return sweep(ux * vy - vx * uy, ux * vx + uy * vy) * 180.0 / k::pi;
}

double angle_rad_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const double ux = p1[0] - p2[0], uy = p1[1] - p2[1];
  const double vx = p3[0] - p2[0], vy = p3[1] - p2[1];
  return sweep(vx * uy - ux * vy, ux * vx + uy * vy);
}

double angle_rad_3d(const double p1[3], const double p2[3], const double p3[3]) {
  const double u[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const double v[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  const double nu = r8vec_norm(3, u);
  if (nu == 0.0) return 0.0;
  const double nv = r8vec_norm(3, v);
  if (nv == 0.0) return 0.0;
  return arc_cosine(r8vec_dot_product(3, u, v) / (nu * nv));
}

}  // namespace geometry
}  // namespace jx
