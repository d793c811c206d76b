#include "jx/script/distances.h"

#include "jx/geometry/geometry.h"

namespace jx {

/* A Vec3's components are three consecutive doubles (the library point's
   array), so its address is the routine's array. */
double line_exp_point_dist_3d(Vec3& p1, Vec3& p2, Vec3& p) {
  return geometry::line_exp_point_dist_3d(p1.V(), p2.V(), p.V());
}

double segment_point_dist_3d(Vec3& p1, Vec3& p2, Vec3& p) {
  return geometry::segment_point_dist_3d(p1.V(), p2.V(), p.V());
}

}  // namespace jx
