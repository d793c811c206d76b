/*
 * Checks plane, space and n-dimensional angle functions against worked cases and against relations
 * that hold for seeded random points. Calls on three points have the vertex in the middle, while
 * the n-dimensional one takes two vectors. Tables keep points in vectors, pass raw pointers and
 * stream coordinates to identify a failed row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {
// Some checks compare exactly, so this must be the double that acos(-1) returns.
const double pi = 3.141592653589793;
}

TEST(Angles, PlaneAnglesTurnOppositeWays) {
  // deg runs counter-clockwise from p2 -> p1 to p2 -> p3 and rad clockwise: in the second row 270
  // degrees is 3π/2, and π/2 completes the turn.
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
    // Coinciding rays give 0 both ways and would break this sum.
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
  // Without a clamp acos would return NaN here.
  EXPECT_EQ(0.0, angle_rad_3d(e, o, e));
}

TEST(Angles, InteriorAnglesAndTurns) {
  // turn is the signed change of heading from p1 -> p2 to p2 -> p3, positive to the left. When
  // both rays have length, irad and the size of turn add up to π.
  struct Case {
    std::vector<double> p1, p2, p3;
    double ideg, irad, turn;
  };
  const Case cases[] = {
      {{1, 0}, {0, 0}, {0, 1}, 90, pi / 2, -pi / 2},
      {{1, 0}, {0, 0}, {0, -1}, 90, pi / 2, pi / 2},  // not 270
      {{-1, 0}, {0, 0}, {0, 1}, 90, pi / 2, pi / 2},  // a left turn
      {{-1, 0}, {0, 0}, {0, -1}, 90, pi / 2, -pi / 2},
      {{-1, 0}, {0, 0}, {1, 0}, 180, pi, 0},        // straight on
      {{-1, 0}, {0, 0}, {-2, 0}, 0, 0, pi},         // straight back
      {{0, 0}, {0, 0}, {1, 0}, 0, 0, 0},            // a ray of zero length
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.ideg, anglei_deg_2d(c.p1.data(), c.p2.data(), c.p3.data()))) << c.p1[0] << " " << c.p3[1];
    EXPECT_TRUE(near(c.irad, anglei_rad_2d(c.p1.data(), c.p2.data(), c.p3.data()))) << c.p1[0] << " " << c.p3[1];
    EXPECT_TRUE(near(c.turn, angle_turn_2d(c.p1.data(), c.p2.data(), c.p3.data()))) << c.p1[0] << " " << c.p3[1];
  }
}

TEST(Angles, RayInsideTheCounterClockwiseSweep) {
  const double p1[] = {1, 0}, p2[] = {0, 0}, p3[] = {0, 1};
  struct Case {
    std::vector<double> p;
    bool inside;
  };
  const Case cases[] = {{{1, 1}, true}, {{1, 0}, true}, {{0, 1}, true}, {{-1, 1}, false}, {{1, -1}, false}};
  for (const Case& c : cases) EXPECT_EQ(c.inside, angle_contains_ray_2d(p1, p2, p3, c.p.data())) << c.p[0];
  // The sweep is counter-clockwise: from p3 round to p1 holds the rest.
  const double below[] = {1, -1};
  // This sweep covers 90 to 360 degrees and so holds the ray at 315.
  EXPECT_TRUE(angle_contains_ray_2d(p3, p2, p1, below));
}

TEST(Angles, ClampedArcSine) {
  EXPECT_EQ(pi / 2, arc_sine(2));
  EXPECT_EQ(pi / 2, arc_sine(1));
  EXPECT_EQ(-pi / 2, arc_sine(-2));
  EXPECT_EQ(std::asin(0.25), arc_sine(0.25));
  // NaN has to pass through the clamp instead of turning into a bound.
  EXPECT_TRUE(std::isnan(arc_sine(std::nan(""))));
}

TEST(Angles, VectorsInAnyDimensionClampTheCosine) {
  const double a[] = {1, 0, 0, 0}, b[] = {0, 2, 0, 0}, c[] = {-3, 0, 0, 0}, z[] = {0, 0, 0, 0};
  EXPECT_TRUE(near(pi / 2, angle_rad_nd(4, a, b)));
  EXPECT_EQ(pi, angle_rad_nd(4, a, c));
  EXPECT_EQ(0.0, angle_rad_nd(0, a, b));
  EXPECT_EQ(0.0, angle_rad_nd(4, z, b));
  EXPECT_EQ(0.0, angle_rad_nd(4, a, z));
  // A vector with itself whose cosine rounds just above 1.
  const double v[] = {-0.9059107675759942, 0.35772943366497101, 0.3585928116015118};
  // Stops the test if this cosine no longer rounds above 1, since the next check would then pass
  // without the clamp.
  ASSERT_GT(r8vec_dot_product(3, v, v) / (r8vec_norm(3, v) * r8vec_norm(3, v)), 1.0);
  EXPECT_EQ(0.0, angle_rad_nd(3, v, v));
}

TEST(Angles, HalfAngleIsAUnitStepAlongTheBisector) {
  struct Case {
    std::vector<double> p1, p2, p3, half;
  };
  const double h = std::sqrt(0.5);
  // The result is p2 plus a unit vector, however long the rays are. In the second row the rays
  // leave p2 at 45 and 90 degrees, so the bisector is at 67.5, whose cosine is sin(π/8). In the
  // last, 1e-300 squared underflows to 0, yet that ray still counts.
  const Case cases[] = {
      {{1, 0}, {0, 0}, {0, 1}, {h, h}},
      {{5, 5}, {1, 1}, {1, 7}, {1 + std::sin(pi / 8), 1 + std::cos(pi / 8)}},
      // Opposite rays: p2 -> p1 turned a quarter clockwise.
      {{-1, 0}, {0, 0}, {3, 0}, {0, 1}},
      {{2, 3}, {1, 2}, {0, 1}, {1 + h, 2 - h}},
      {{1, 0}, {0, 0}, {-1e-300, 0}, {0, -1}},
  };
  for (const Case& c : cases) {
    double* q = angle_half_2d(c.p1.data(), c.p2.data(), c.p3.data());
    EXPECT_TRUE(near(c.half, q)) << c.p1[0] << " " << c.p3[0];
    delete[] q;
  }
  const double o[] = {0, 0}, e[] = {1, 0};
  double* q = angle_half_2d(o, o, e);  // a ray of zero length
  // Without a direction the result is NaN, not 0 as for the angles, and the array must still be
  // freed.
  EXPECT_TRUE(std::isnan(q[0]));
  delete[] q;
}

TEST(Angles, BoxCornersAroundAPathVertex) {
  struct Case {
    double dist;
    std::vector<double> p1, p2, p3, p4, p5;
  };
  const double r3 = std::sqrt(3.0), h = std::sqrt(0.5);
  // An ordinary corner lies dist / sin(half the interior angle) from p2: at 60 degrees 1 / sin(30)
  // = 2, giving (√3, 1). A sharp turn back gets a square end instead, dist beyond p2 and dist to
  // either side; in the 0.05 row the first rule would reach about 40 units out.
  const Case cases[] = {
      {1, {1, 0}, {0, 0}, {-0.5, r3 / 2}, {1 / r3, 1}, {-1 / r3, -1}},  // 120 degrees
      {1, {1, 0}, {0, 0}, {0.5, r3 / 2}, {r3, 1}, {-r3, -1}},          // 60 degrees, inside the angle
      {1, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {-1, -1}},                      // 90 degrees
      {1, {0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, -1}},                      // straight through p2
      {1, {0, 0}, {1, 1}, {2, 2}, {1 - h, 1 + h}, {1 + h, 1 - h}},
      {1, {0, 0}, {1, 0}, {0.5, 0}, {2, 1}, {2, -1}},                    // doubling back
      {1, {0, 0}, {1, 0}, {0, 0.05}, {2, 1}, {2, -1}},                   // turning back past the limit
      {1, {0, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 1}},                      // p1 = p2
      {1, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, -1}},                      // p2 = p3
      {0, {0, 0}, {3, 4}, {3, 4}, {3, 4}, {3, 4}},                       // no width, even all equal
      {0, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}},
  };
  for (const Case& c : cases) {
    double p4[2], p5[2];
    angle_box_2d(c.dist, c.p1.data(), c.p2.data(), c.p3.data(), p4, p5);
    EXPECT_TRUE(near(c.p4, p4, 1e-14)) << c.p3[0] << " " << c.p3[1];
    EXPECT_TRUE(near(c.p5, p5, 1e-14)) << c.p3[0] << " " << c.p3[1];
  }
}

TEST(Angles, BoxCornersLieOnTheBisectorAtTheWidthFromBothLines) {
  int seed = 2024;
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    const std::vector<double> p = geomtest::uniform(6, -2, 2, seed);
    const double *p1 = &p[0], *p2 = &p[2], *p3 = &p[4];
    const double interior = anglei_rad_2d(p1, p2, p3);
    if (interior < 0.15) continue;  // the square-end rule takes these
    ++checked;
    const double dist = 0.3;
    double p4[2], p5[2];
    angle_box_2d(dist, p1, p2, p3, p4, p5);
    for (const double* q : {p4, p5}) {
      // Distances are to endless lines, as the nearest point may fall outside the segment.
      EXPECT_TRUE(near(dist, line_exp_point_dist_2d(p1, p2, q), 1e-9));
      EXPECT_TRUE(near(dist, line_exp_point_dist_2d(p2, p3, q), 1e-9));
    }
    // p4 halves the interior angle, p5 lies straight opposite.
    EXPECT_TRUE(near(interior / 2, anglei_rad_2d(p1, p2, p4), 1e-9));
    EXPECT_TRUE(near(interior / 2, anglei_rad_2d(p4, p2, p3), 1e-9));
    EXPECT_TRUE(near(pi, anglei_rad_2d(p4, p2, p5), 1e-9));
  }
  // Fails if so many samples are skipped that the loop proves little.
  EXPECT_GT(checked, 250);
}
