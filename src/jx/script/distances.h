#ifndef JX_SCRIPT_DISTANCES_H
#define JX_SCRIPT_DISTANCES_H

/* The point distances scripts call: each vector's x, y, z go to the geometry
   routine of the same name as one array, in the order p1, p2, p. Nothing is
   tested, converted or changed, and nothing ends the program: equal p1 and
   p2 measure from p1. */

#include "jx/math/vec3.h"

namespace jx {

/* From p to the infinite line through p1 and p2. */
double line_exp_point_dist_3d(Vec3& p1, Vec3& p2, Vec3& p);
/* From p to the closed segment from p1 to p2. */
double segment_point_dist_3d(Vec3& p1, Vec3& p2, Vec3& p);

}  // namespace jx

#endif
