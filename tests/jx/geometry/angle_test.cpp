#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {
const double pi = 3.141592653589793;
}

TEST(Angles, PlaneAnglesTurnOppositeWays) {
  struct Case {
    std::vector<double> p1, p2, p3;
    double deg, rad;
  };
  const Case cases[] = {
      {{1, 0}, {0, 0}, {0, 1}, 90, 3 * pi / 2},  // counter-clockwise 90, clockwise 270
      {{1, 0}, {0, 0}, {0, -1}, 270, pi / 2},
      {{3, 3}, {2, 3}, {1, 3}, 180, pi},
      {{1, 0}, {0, 0}, {5, 0}, 0, 0},
      {{0, 0}, {0, 0}, {1, 1}, 0, 0},  // a ray of zero length
      {{2, 2}, {1, 1}, {1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.deg, angle_deg_2d(c.p1.data(), c.p2.data(), c.p3.data()))) << c.p3[0] << " " << c.p3[1];
    EXPECT_TRUE(near(c.rad, angle_rad_2d(c.p1.data(), c.p2.data(), c.p3.data()))) << c.p3[0] << " " << c.p3[1];
  }
  int seed = 17;
  for (int i = 0; i < 50; ++i) {
    const std::vector<double> p = geomtest::uniform(6, -1, 1, seed);
    const double deg = angle_deg_2d(&p[0], &p[2], &p[4]), rad = angle_rad_2d(&p[0], &p[2], &p[4]);
    EXPECT_TRUE(near(2 * pi, rad + deg * pi / 180, 1e-12));
  }
}

TEST(Angles, SpaceAngle) {
  const double a[] = {1, 0, 0}, o[] = {0, 0, 0}, b[] = {0, 5, 0}, c[] = {-1, 0, 0}, d[] = {1, 1, 0};
  EXPECT_TRUE(near(pi / 2, angle_rad_3d(a, o, b)));
  EXPECT_EQ(pi, angle_rad_3d(a, o, c));
  EXPECT_TRUE(near(pi / 4, angle_rad_3d(a, o, d)));
  EXPECT_EQ(0.0, angle_rad_3d(o, o, b));
  EXPECT_EQ(0.0, angle_rad_3d(a, o, o));
  const double e[] = {0.1, 0.7, 0};  // cosine rounding past 1
  EXPECT_EQ(0.0, angle_rad_3d(e, o, e));
}
