#ifndef TESTS_JX_GC_GC_SUPPORT_H
#define TESTS_JX_GC_GC_SUPPORT_H

/* Helpers of the cylinder tests. */

#include <vector>

#include <gtest/gtest.h>

#include "jx/gc/pbezinterpdiv.h"
#include "jx/math/vec3.h"

namespace jxtest {

inline void expectNear(const jx::Vec3& got, const jx::Vec3& expected, double tol = 1e-9) {
  EXPECT_NEAR(got[0], expected[0], tol) << "x of " << got << " against " << expected;
  EXPECT_NEAR(got[1], expected[1], tol) << "y of " << got << " against " << expected;
  EXPECT_NEAR(got[2], expected[2], tol) << "z of " << got << " against " << expected;
}

/* A closed curve through the points with one gradient per point, used
   both ways. */
inline jx::gc::PBezInterpDiv closedCurve(const std::vector<jx::Vec3>& points, const std::vector<jx::Vec3>& gradients) {
  std::vector<jx::gc::PBezInterpDiv::Gradient> pairs;
  for (const jx::Vec3& g : gradients) pairs.push_back(jx::gc::PBezInterpDiv::Gradient(g, g));
  jx::gc::PBezInterpDiv c(points, pairs);
  c.setOpen(false);
  return c;
}

/* The unit circle of four points with half-unit tangents. */
inline jx::gc::PBezInterpDiv unitCircle() {
  return closedCurve({jx::Vec3(1, 0, 0), jx::Vec3(0, 1, 0), jx::Vec3(-1, 0, 0), jx::Vec3(0, -1, 0)},
                     {jx::Vec3(0, 0.5, 0), jx::Vec3(-0.5, 0, 0), jx::Vec3(0, -0.5, 0), jx::Vec3(0.5, 0, 0)});
}

/* A closed polygon: zero gradients. */
inline jx::gc::PBezInterpDiv polygon(const std::vector<jx::Vec3>& points) {
  return closedCurve(points, std::vector<jx::Vec3>(points.size(), jx::Vec3(0, 0, 0)));
}

}  // namespace jxtest

#endif
