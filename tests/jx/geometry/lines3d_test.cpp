/*
 * Checks distances, nearest points, angles and conversions for lines in space, each line given by
 * two points or by a direction and a point. Fixed cases with known answers come first, then 200
 * generated pairs of lines on which three distance routines must agree with one another and the
 * nearest points must satisfy the right-angle condition. Degenerate lines, given by two equal
 * points, have expected results of their own, including a printed warning for angles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
const double pi = 3.141592653589793;

}  // namespace

TEST(SpaceLines, SkewParallelAndDegenerate) {
  struct Case {
    const char* what;
    V p1, p2, q1, q2;
    double dist;
    V pn1, pn2;
    bool parallel;
  };
  const Case cases[] = {
      {"skew", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, 1, {0, 0, 0}, {0, 0, 1}, false},
      {"skew, feet away from the given points", {0, 0, 0}, {2, 0, 0}, {5, -1, 3}, {5, 1, 3}, 3, {5, 0, 0},
       {5, 0, 3}, false},
      {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {3, 2, 0}, 2, {0, 0, 0}, {0, 2, 0}, true},
      {"parallel, opposite and longer", {1, 0, 0}, {2, 0, 0}, {7, 0, 4}, {-3, 0, 4}, 4, {1, 0, 0}, {1, 0, 4},
       true},
  };
  for (const Case& c : cases) {
    const double* p1 = c.p1.data();
    const double* p2 = c.p2.data();
    const double* q1 = c.q1.data();
    const double* q2 = c.q2.data();
    EXPECT_TRUE(near(c.dist, lines_exp_dist_3d(p1, p2, q1, q2), 1e-15)) << c.what;
    EXPECT_TRUE(near(c.dist, lines_exp_dist_3d_2(p1, p2, q1, q2), 1e-15)) << c.what;
    double pn1[3], pn2[3];
    lines_exp_near_3d(p1, p2, q1, q2, pn1, pn2);
    EXPECT_TRUE(near(c.pn1, pn1, 1e-15)) << c.what;
    EXPECT_TRUE(near(c.pn2, pn2, 1e-15)) << c.what;
    EXPECT_EQ(c.parallel, lines_exp_parallel_3d(p1, p2, q1, q2)) << c.what;
  }
}

TEST(SpaceLines, SecondLineThroughOnePoint) {
  // Its parameter stays 0 instead of 0/0: the near points are p1 and q1, so
  // the second distance measures between those; the first measures q1 from
  // line 1.
  const double p1[] = {0, 0, 0}, p2[] = {1, 0, 0}, q[] = {4, 3, 0};
  double pn1[3], pn2[3];
  lines_exp_near_3d(p1, p2, q, q, pn1, pn2);
  EXPECT_EQ((V{0, 0, 0}), V(pn1, pn1 + 3));
  EXPECT_EQ((V{4, 3, 0}), V(pn2, pn2 + 3));
  // From (0, 0, 0) to (4, 3, 0) is sqrt(16 + 9) = 5, while the height of (4, 3, 0) over the x axis
  // is 3.
  EXPECT_EQ(5.0, lines_exp_dist_3d_2(p1, p2, q, q));
  EXPECT_EQ(3.0, lines_exp_dist_3d(p1, p2, q, q));
  EXPECT_TRUE(lines_exp_parallel_3d(p1, p2, q, q));
  // A first line through one point: the second line's point nearest it.
  lines_exp_near_3d(q, q, p1, p2, pn1, pn2);
  EXPECT_EQ((V{4, 3, 0}), V(pn1, pn1 + 3));
  EXPECT_EQ((V{4, 0, 0}), V(pn2, pn2 + 3));
}

TEST(SpaceLines, TwoDistancesAgreeOnSeededLines) {
  int seed = 99;
  for (int i = 0; i < 200; ++i) {
    const V p1 = geomtest::uniform(3, -3, 3, seed), p2 = geomtest::uniform(3, -3, 3, seed),
            q1 = geomtest::uniform(3, -3, 3, seed), q2 = geomtest::uniform(3, -3, 3, seed);
    // This distance is the reference for the other two routines. The tolerance is 1e-9 and not
    // 1e-15, because nearly parallel pairs magnify rounding.
    const double d = lines_exp_dist_3d(p1.data(), p2.data(), q1.data(), q2.data());
    EXPECT_TRUE(near(d, lines_exp_dist_3d_2(p1.data(), p2.data(), q1.data(), q2.data()), 1e-9));
    // The segment between the nearest points is perpendicular to both lines.
    double pn1[3], pn2[3];
    lines_exp_near_3d(p1.data(), p2.data(), q1.data(), q2.data(), pn1, pn2);
    const double w[3] = {pn2[0] - pn1[0], pn2[1] - pn1[1], pn2[2] - pn1[2]};
    const double d1[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double d2[3] = {q2[0] - q1[0], q2[1] - q1[1], q2[2] - q1[2]};
    EXPECT_TRUE(near(0, r8vec_dot_product(3, w, d1), 1e-9));
    EXPECT_TRUE(near(0, r8vec_dot_product(3, w, d2), 1e-9));
    // The parametric routine takes direction before point, so the differences d1 and d2 go ahead
    // of p1 and q1.
    EXPECT_TRUE(near(d, lines_par_dist_3d(d1[0], d1[1], d1[2], p1[0], p1[1], p1[2], d2[0], d2[1], d2[2], q1[0],
                                          q1[1], q1[2]),
                     1e-9));
  }
}

TEST(SpaceLines, ParametricDistanceAndParallelDirections) {
  EXPECT_EQ(3.0, lines_par_dist_3d(1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3));
  // Parallel directions: how far the second line's point is from the first.
  EXPECT_EQ(5.0, lines_par_dist_3d(2, 0, 0, 1, 1, 1, -1, 0, 0, 9, 4, 5));
}

TEST(SpaceLines, Angles) {
  const double o[] = {0, 0, 0}, x[] = {1, 0, 0}, y[] = {0, 1, 1}, z1[] = {0, 0, 1}, mx[] = {-2, 0, 0};
  // The second line runs from (0, 0, 1) to (0, 1, 1), so its direction is (0, 1, 0), at a right
  // angle to x.
  EXPECT_TRUE(near(pi / 2, lines_exp_angle_3d(o, x, z1, y)));
  EXPECT_EQ(pi, lines_exp_angle_3d(o, x, o, mx));
  EXPECT_EQ(pi, lines_exp_angle_nd(o, x, o, mx, 3));
  // With dimension 2 two components are compared, which is why the last point may hold just two
  // numbers.
  EXPECT_TRUE(near(pi / 4, lines_exp_angle_nd(o, x, o, V{1, 1}.data(), 2)));
  EXPECT_TRUE(near(pi / 2, lines_par_angle_3d(1, 0, 0, 9, 9, 9, 0, 0, 3, 1, 2, 3)));
  EXPECT_EQ(pi, lines_par_angle_3d(0.1, 0.7, 0, 0, 0, 0, -0.1, -0.7, 0, 0, 0, 0));

  // A degenerate line yields r8_huge() and a warning, and the call returns normally. The second
  // run puts the equal points in the other line and expects the same text.
  const geomtest::Outcome o1 = geomtest::run([&] { EXPECT_EQ(r8_huge(), lines_exp_angle_3d(o, o, o, x)); });
  EXPECT_FALSE(o1.ended);
  EXPECT_EQ("\nLINES_EXP_ANGLE_3D - Warning!\n  One of the lines is degenerate!\n", o1.out);
  EXPECT_EQ("", o1.err);
  const geomtest::Outcome o2 = geomtest::run([&] { EXPECT_EQ(r8_huge(), lines_exp_angle_3d(o, x, y, y)); });
  EXPECT_EQ(o1.out, o2.out);
}

TEST(SpaceLines, ParametricFormAndDegeneracy) {
  double f, g, h, x0, y0, z0;
  const double p1[] = {1, 1, 1}, p2[] = {0, 1, 1}, p3[] = {1, 3, 3};
  line_exp2par_3d(p1, p2, &f, &g, &h, &x0, &y0, &z0);
  EXPECT_EQ((V{1, 0, 0, 1, 1, 1}), (V{f, g, h, x0, y0, z0}));
  // The difference is (0, 2, 2); with f = 0 the other two components become sqrt(0.5) each.
  line_exp2par_3d(p1, p3, &f, &g, &h, &x0, &y0, &z0);
  EXPECT_TRUE(near({0, std::sqrt(0.5), std::sqrt(0.5)}, V{f, g, h}.data(), 1e-15));
  line_exp2par_3d(p1, p1, &f, &g, &h, &x0, &y0, &z0);
  EXPECT_EQ((V{0, 0, 0}), (V{f, g, h}));

  // Over zero coordinates no difference can be found, so even distinct points count as equal.
  EXPECT_TRUE(line_exp_is_degenerate_nd(0, p1, p2));
  EXPECT_TRUE(line_exp_is_degenerate_nd(3, p1, p1));
  EXPECT_FALSE(line_exp_is_degenerate_nd(3, p1, p2));
  // p2 + 1 starts at the second coordinate, so the single comparison is 1 against 1.
  EXPECT_TRUE(line_exp_is_degenerate_nd(1, p1, p2 + 1));
}
