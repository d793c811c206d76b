/*
 * Checks intersection, distance, containment and curvature of segments in one, two and three
 * dimensions. Hand-made tables cover crossings, shared lines, parallels and segments shrunk to
 * points. Distances in space get the hardest treatment: nearly parallel pairs with reference
 * values, pairs built to meet, and random pairs held against brute-force sampling, the older
 * routine and the plane form. Swapping the two segments must not change the distance, and several
 * tests rely on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

/* The least distance between points of the two segments, each cut into n
   steps. */
double sampledDistance(const V& p1, const V& p2, const V& q1, const V& q2, int n) {
  // The sampled pairs lie on the two segments, so apart from rounding this minimum is never below
  // the true distance. It costs (n + 1)² distances.
  double best = r8_huge();
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      // Both fractions reach exactly 0 and 1, so the four ends are among the samples.
      const double s = double(i) / n, t = double(j) / n;
      double a[3], b[3];
      for (int c = 0; c < 3; ++c) {
        a[c] = p1[c] + s * (p2[c] - p1[c]);
        b[c] = q1[c] + t * (q2[c] - q1[c]);
      }
      best = std::fmin(best, r8vec_distance(3, a, b));
    }
  return best;
}

}  // namespace

TEST(Segments, IntersectionInThePlane) {
  struct Case {
    const char* what;
    V p1, p2, q1, q2;
    int flag;
    V p;
  };
  // Without a common point the flag is 0 and the point is set to the origin. In the second row the
  // lines y = x and x + y = 3 meet at (1.5, 1.5), past the first segment's end at (1, 1). Touching
  // at an end counts as meeting.
  const Case cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
      {"lines meet beyond the first", {0, 0}, {1, 1}, {3, 0}, {0, 3}, 0, {0, 0}},
      {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 5}, 1, {1, 0}},
      {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, {0, 0}},
      // One carrier line: overlap counts, the origin when it lies on both,
      // else the first end that does.
      {"collinear, overlapping", {1, 1}, {2, 2}, {1.5, 1.5}, {3, 3}, 1, {2, 2}},
      {"collinear, the origin inside both", {-1, -1}, {1, 1}, {-2, -2}, {2, 2}, 1, {0, 0}},
      {"collinear, second inside the first", {0, 1}, {4, 1}, {2, 1}, {3, 1}, 1, {2, 1}},
      {"collinear, first end inside the second", {1, 5}, {9, 5}, {0, 5}, {3, 5}, 1, {1, 5}},
      {"collinear, apart", {0, 0}, {1, 1}, {2, 2}, {3, 3}, 0, {0, 0}},
      {"collinear, end to end", {3, 0}, {1, 0}, {3, 0}, {7, 0}, 1, {3, 0}},
  };
  for (const Case& c : cases) {
    // Neither -1 nor 9 is an expected result, so an output that is not written fails the
    // comparison.
    int flag = -1;
    double p[2] = {9, 9};
    segments_int_2d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data(), &flag, p);
    EXPECT_EQ(c.flag, flag) << c.what;
    EXPECT_EQ(c.p, V(p, p + 2)) << c.what;
  }
}

TEST(Segments, DistancesInThePlane) {
  struct Case {
    V p1, p2, q1, q2;
    double dist;
  };
  // In the second row the nearest points are the ends (1, 0) and (2, 1), √2 apart. In the third,
  // the end (1, 1) lies |1 + 1 - 3|/√2 = √0.5 from the line x + y = 3.
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0},
      {{0, 0}, {1, 0}, {2, 1}, {3, 1}, std::sqrt(2.0)},
      {{0, 0}, {1, 1}, {3, 0}, {0, 3}, std::sqrt(0.5)},  // lines meet outside the first
      {{0, 0}, {4, 0}, {2, 3}, {2, 1}, 1},
      {{0, 0}, {4, 0}, {1, 0}, {2, 0}, 0},  // collinear, overlapping
  };
  for (const Case& c : cases)
    EXPECT_TRUE(near(c.dist, segments_dist_2d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data()), 1e-15))
        << c.q1[0] << " " << c.q1[1];
}

TEST(Segments, DistancesInSpace) {
  struct Case {
    const char* what;
    V p1, p2, q1, q2;
    double dist;
  };
  // In the fourth row the nearest point of the first line is at parameter 3, which is cut back to
  // 1: from (1, 0, 0) to (3, 1, 0) is √5. For a point against a segment the foot is (1, 0, 0) and
  // the offset (0, 3, 4), of length 5.
  const Case cases[] = {
      {"crossing above", {0, 0, 0}, {1, 0, 0}, {0.5, -1, 1}, {0.5, 1, 1}, 1},
      {"parallel, offset along", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, std::sqrt(2.0)},
      {"parallel, side by side", {0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {2, 2, 0}, 2},
      {"nearest points beyond an end", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 1, 5}, std::sqrt(5.0)},
      // A point as the second segment: its distance, through no parameter.
      {"second a point", {0, 0, 0}, {2, 0, 0}, {1, 3, 4}, {1, 3, 4}, 5},
      {"first a point", {1, 3, 4}, {1, 3, 4}, {0, 0, 0}, {2, 0, 0}, 5},
      {"both points", {1, 1, 1}, {1, 1, 1}, {1, 4, 5}, {1, 4, 5}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.dist, segments_dist_3d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data()), 1e-15))
        << c.what;
    // The older routine is held to a much looser tolerance than the current one.
    EXPECT_TRUE(near(c.dist, segments_dist_3d_old(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data()), 1e-3))
        << c.what;
  }
}

TEST(Segments, NearlyParallelInSpaceTheDistanceOfTheGivenDoubles) {
  /* The minimum over both parameters in [0, 1] of the doubles as given,
     solved in exact rationals and rooted with 40 digits (Python fractions
     and mpmath): the four end distances and the interior stationary point. */
  struct Case {
    const char* what;
    V p1, p2, q1, q2;
    double dist;
  };
  // In the first row both perpendicular feet fall outside the segments, so two ends decide: (0.1,
  // 0.2, 0.3) to (0, 1, 0) gives √(0.01 + 0.64 + 0.09) = √0.74 = 0.86023. For such pairs the
  // determinant of the two-parameter problem is almost pure rounding, so a solution that divides
  // by it may land anywhere.
  const Case cases[] = {
      {"three times as long", {0, 0, 0}, {0.1, 0.2, 0.3}, {0, 1, 0}, {0.3, 1.6, 0.9}, 0.86023252670426266},
      {"opposite, three times", {0.1, 0.2, 0.3}, {0.7, 1.1, 1.9}, {1.3, 0.4, 0.2}, {-0.5, -2.3, -4.6},
       1.1589608917152767},
      {"three tenths as long", {1, 2, 3}, {1.1, 2.3, 3.7}, {1.2, 1.9, 3.1}, {1.5, 2.8, 5.2}, 0.23216008503777237},
      {"three times, beyond an end", {0, 0, 0}, {0.7, 0.3, 0.1}, {0.2, 0.1, 0.5}, {2.3, 1.0, 0.8},
       0.46686839868951855},
      {"crossing at a millionth of a radian", {0, 0, 0}, {1, 1, 1}, {-0.1000006, -0.0999994, -0.1},
       {1.0000005, 0.9999995, 1.0}, 2.7297809712559413e-17},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.dist, segments_dist_3d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data()), 1e-14))
        << c.what;
    // The swapped call gives each segment the other's role, so a result that depends on which
    // parameter is solved first shows up here.
    EXPECT_TRUE(near(c.dist, segments_dist_3d(c.q1.data(), c.q2.data(), c.p1.data(), c.p2.data()), 1e-14))
        << c.what;
  }

  // Parallel up to rounding, of any scale and sense: the nearest points
  // include an end, so the least end distance is the distance.
  int seed = 271828;
  for (int i = 0; i < 200; ++i) {
    const V p1 = geomtest::uniform(3, -1, 1, seed), p2 = geomtest::uniform(3, -1, 1, seed),
            q1 = geomtest::uniform(3, -1, 1, seed);
    // A negative k turns the second segment round, and a k near 0 makes it very short.
    const double k = r8_uniform(-3, 3, &seed);
    V q2(3);
    for (int j = 0; j < 3; ++j) q2[j] = q1[j] + k * (p2[j] - p1[j]);
    // Four point-to-segment distances, one for each end against the other segment.
    const double ends = r8_min(r8_min(segment_point_dist_3d(q1.data(), q2.data(), p1.data()),
                                      segment_point_dist_3d(q1.data(), q2.data(), p2.data())),
                               r8_min(segment_point_dist_3d(p1.data(), p2.data(), q1.data()),
                                      segment_point_dist_3d(p1.data(), p2.data(), q2.data())));
    EXPECT_TRUE(near(ends, segments_dist_3d(p1.data(), p2.data(), q1.data(), q2.data()), 1e-13)) << i;
  }
  // Through a common point at angles from 1e-12 to 1e-4: they meet.
  for (int i = 0; i < 200; ++i) {
    const V p1 = geomtest::uniform(3, -1, 1, seed), p2 = geomtest::uniform(3, -1, 1, seed),
            bend = geomtest::uniform(3, -1, 1, seed);
    // The exponent is drawn evenly, so each decade of angle is equally likely. The value scales
    // the sideways bend; the true angle also depends on k and on the bend itself.
    const double k = r8_uniform(-3, 3, &seed), angle = std::pow(10.0, r8_uniform(-12, -4, &seed));
    // Fractions between 0.1 and 0.9 keep the common point away from the ends of both segments.
    const double f = r8_uniform(0.1, 0.9, &seed), g = r8_uniform(0.1, 0.9, &seed);
    V q1(3), q2(3);
    for (int j = 0; j < 3; ++j) {
      // The common point sits at fraction f of the first segment. Going back g · dq and forward (1
      // - g) · dq from it makes q2 - q1 equal dq and puts the same point at fraction g of the
      // second.
      const double meet = p1[j] + f * (p2[j] - p1[j]), dq = k * (p2[j] - p1[j]) + angle * bend[j];
      q1[j] = meet - g * dq;
      q2[j] = meet + (1 - g) * dq;
    }
    // The distance would be zero but for the rounding of q1 and q2, so only an upper bound is
    // asked.
    EXPECT_LE(segments_dist_3d(p1.data(), p2.data(), q1.data(), q2.data()), 1e-14) << i << " at " << angle;
  }
}

TEST(Segments, SpaceDistanceAgreesWithSamplingAndTheOlderForm) {
  int seed = 8675309;
  for (int i = 0; i < 60; ++i) {
    const V p1 = geomtest::uniform(3, -1, 1, seed), p2 = geomtest::uniform(3, -1, 1, seed),
            q1 = geomtest::uniform(3, -1, 1, seed), q2 = geomtest::uniform(3, -1, 1, seed);
    const double d = segments_dist_3d(p1.data(), p2.data(), q1.data(), q2.data());
    const double sampled = sampledDistance(p1, p2, q1, q2, 200);
    // Sampling can only overestimate, so the routine may exceed it by rounding alone.
    EXPECT_LE(d, sampled + 1e-12);
    // A segment in this cube is at most 2√3 = 3.46 long, so one of 200 steps is at most 0.0173.
    // The nearest samples are at most half a step off on each segment, together 0.0173, which is
    // under 0.02.
    EXPECT_NEAR(sampled, d, 0.02);
    EXPECT_NEAR(d, segments_dist_3d_old(p1.data(), p2.data(), q1.data(), q2.data()), 1e-3);
    EXPECT_TRUE(near(d, segments_dist_3d(q1.data(), q2.data(), p1.data(), p2.data()), 1e-12));
    // In the plane the space form agrees with the plane form.
    const V a = {p1[0], p1[1], 0}, b = {p2[0], p2[1], 0}, c = {q1[0], q1[1], 0}, e = {q2[0], q2[1], 0};
    // The plane form reads only x and y of the same vectors, which is what a, b, c and e hold with
    // z set to 0.
    EXPECT_TRUE(near(segments_dist_3d(a.data(), b.data(), c.data(), e.data()),
                     segments_dist_2d(p1.data(), p2.data(), q1.data(), q2.data()), 1e-12));
  }
}

TEST(Segments, ContainmentIntervalsAndCurvature) {
  double t;
  // t is the position along the segment: (3 - 2)/(6 - 2) = 0.25 in the last of these calls. With
  // no length there is nothing to divide by: the point itself gives 0.5, and points below or above
  // give -r8_huge() or r8_huge().
  segment_contains_point_1d(3, 3, 3, &t);
  EXPECT_EQ(0.5, t);
  segment_contains_point_1d(3, 3, 1, &t);
  EXPECT_EQ(-r8_huge(), t);
  segment_contains_point_1d(3, 3, 4, &t);
  EXPECT_EQ(r8_huge(), t);
  segment_contains_point_1d(2, 6, 3, &t);
  EXPECT_EQ(0.25, t);

  double u[2];
  const double a[] = {0, 0}, b[] = {2, 0}, p[] = {1, 1}, q[] = {3, 0};
  // u[0] is the position along the segment and u[1] the distance from its line, both in units of
  // the segment's length: (1, 1) is halfway along and 1/2 = 0.5 off. With no length, u[0] is 0.5
  // and u[1] is 0 on the point and r8_huge() elsewhere.
  segment_contains_point_2d(a, b, p, u);
  EXPECT_EQ((V{0.5, 0.5}), V(u, u + 2));
  segment_contains_point_2d(a, b, q, u);
  EXPECT_EQ((V{1.5, 0}), V(u, u + 2));
  segment_contains_point_2d(a, a, a, u);
  EXPECT_EQ((V{0.5, 0}), V(u, u + 2));
  segment_contains_point_2d(a, a, p, u);
  EXPECT_EQ((V{0.5, r8_huge()}), V(u, u + 2));

  double y1, y2;
  // The ends of each interval may come in either order. y1 is the larger of the low ends, y2 the
  // smaller of the high ends, and the result is y1 - y2: 1 - 2 = -1 for an overlap, 3 - 1 = 2 for
  // a gap, 0 for touching.
  EXPECT_EQ(-1.0, segments_int_1d(0, 2, 5, 1, &y1, &y2));
  EXPECT_EQ((V{1, 2}), (V{y1, y2}));
  EXPECT_EQ(2.0, segments_int_1d(1, 0, 3, 4, &y1, &y2));
  EXPECT_EQ((V{3, 1}), (V{y1, y2}));
  EXPECT_EQ(0.0, segments_int_1d(0, 1, 1, 2, &y1, &y2));

  const double c1[] = {1, 0}, c2[] = {0, 1}, c3[] = {-1, 0}, l1[] = {0, 0}, l2[] = {1, 1}, l3[] = {2, 2};
  // Curvature is one over the radius of the circle through the points: 1 on the unit circle, and 0
  // when they lie on a line or all coincide.
  EXPECT_TRUE(near(1, segments_curvature_2d(c1, c2, c3)));
  EXPECT_EQ(0.0, segments_curvature_2d(l1, l2, l3));
  EXPECT_EQ(0.0, segments_curvature_2d(l1, l1, l1));
  EXPECT_EQ(1.0, segments_curvature_2d(l1, l1, b));  // the circle on the diameter to the third point
}
