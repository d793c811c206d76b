#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

void circle_exp2imp_2d(const double p1[2], const double p2[2], const double p3[2], double* r, double pc[2]) {
  const bool e12 = r8vec_eq(2, p1, p2), e13 = r8vec_eq(2, p1, p3), e23 = r8vec_eq(2, p2, p3);
  /* Two equal points leave the circle on the diameter to the third. */
  const double* far = nullptr;
  if (e12 && e13) {
    *r = 0.0;
    pc[0] = p1[0];
    pc[1] = p1[1];
    return;
  }
  if (e12) far = p3;
  else if (e13 || e23) far = p2;
  if (far) {
    *r = 0.5 * points_dist_2d(p1, far);
    pc[0] = 0.5 * (p1[0] + far[0]);
    pc[1] = 0.5 * (p1[1] + far[1]);
    return;
  }
  const double d = (p2[0] - p1[0]) * (p3[1] - p2[1]) - (p2[1] - p1[1]) * (p3[0] - p2[0]);
  if (d == 0.0) {
    *r = -1.0;
    pc[0] = pc[1] = 0.0;
    return;
  }
  const double e = (p2[0] - p1[0]) * (p1[0] + p2[0]) + (p2[1] - p1[1]) * (p1[1] + p2[1]);
  const double f = (p3[0] - p1[0]) * (p1[0] + p3[0]) + (p3[1] - p1[1]) * (p1[1] + p3[1]);
  pc[0] = ((p3[1] - p1[1]) * e - (p2[1] - p1[1]) * f) / (2.0 * d);
  pc[1] = ((p2[0] - p1[0]) * f - (p3[0] - p1[0]) * e) / (2.0 * d);
  *r = points_dist_2d(p1, pc);
}

}  // namespace geometry
}  // namespace jx
