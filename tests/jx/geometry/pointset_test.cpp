/*
 * Checks functions on sets of points: convex hulls, nearest points, the most central point,
 * coincidence, distances, bisectors and collinearity. Hulls go through the hull helper, which
 * guards the output buffer, and come back as point numbers counted from 1, while the nearest-point
 * functions count from 0. Fixed cases settle ties, duplicates and empty sets. Seeded sets are then
 * held to geometric properties instead of listed answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
typedef std::vector<int> I;

// Returns the hull as point numbers from 1. The list has one slot more than the n entries allowed,
// filled with -7, so a write past the end shows up. Since count starts at -1, a callee that never
// sets it yields an empty list, which also fails the "none" case's neighbours.
I hull(const V& xy) {
  const int n = static_cast<int>(xy.size() / 2);
  I list(n + 1, -7);
  int count = -1;
  points_hull_2d(n, xy.data(), &count, list.data());
  EXPECT_EQ(-7, list[n]) << "wrote past n entries";
  list.resize(count < 0 ? 0 : count);
  return list;
}

}  // namespace

TEST(PointSets, ConvexHulls) {
  struct Case {
    const char* what;
    V xy;
    I hull;
  };
  // A hull starts at the lowest of the leftmost points and runs counter-clockwise. In the square,
  // point 2 is (0, 0), so the order is 2, 3, 4, 1. Among equal points the lowest number stands for
  // them, hence 1, 3, 5 in the row with duplicates.
  const Case cases[] = {
      {"square", {0, 1, 0, 0, 1, 0, 1, 1}, {2, 3, 4, 1}},
      {"edge point listed, inner point not", {0, 0, 2, 0, 1, 0, 2, 2, 0, 2, 1, 1}, {1, 3, 2, 4, 5}},
      {"three equal points", {1, 1, 1, 1, 1, 1}, {1}},
      {"two equal points", {1, 1, 1, 1}, {1}},
      {"two points", {1, 1, 0, 1}, {1, 2}},
      {"one point", {4, 4}, {1}},
      {"none", {}, {}},
      // All on one line: out to the far end, and done there.
      {"collinear", {0, 0, 1, 1, 2, 2}, {1, 2, 3}},
      {"collinear with duplicates", {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}, {1, 3, 5}},
      {"collinear, given out of order", {2, 2, 0, 0, 1, 1, 3, 3}, {2, 3, 1, 4}},
      {"vertical line", {0, 2, 0, 0, 0, 1}, {2, 3, 1}},
      {"lowest of the leftmost starts", {1, 0, 0, 3, 0, 1, 2, 2}, {3, 1, 4, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hull, hull(c.xy)) << c.what;
}

TEST(PointSets, SeededHullsRunCounterClockwiseAroundEveryPoint) {
  int seed = 13579;
  for (int trial = 0; trial < 30; ++trial) {
    const int n = 3 + trial;
    const V xy = geomtest::uniform(2 * n, -10, 10, seed);
    const I h = hull(xy);
    // This must stop the trial, because the edge checks below mean nothing for fewer than three
    // corners.
    ASSERT_GE(h.size(), 3u);
    // A set drops repeats, so equal sizes prove that no point is listed twice.
    EXPECT_EQ(h.size(), std::set<int>(h.begin(), h.end()).size());
    double area = 0;
    for (size_t k = 0; k < h.size(); ++k) {
      // Hull entries count from 1, the coordinates from 0.
      const double* a = &xy[2 * (h[k] - 1)];
      const double* b = &xy[2 * (h[(k + 1) % h.size()] - 1)];
      // Summed round the loop this is twice the signed area, which is positive only for a
      // counter-clockwise run.
      area += a[0] * b[1] - b[0] * a[1];
      for (int j = 0; j < n; ++j)
        EXPECT_GE(r8vec_cross_product_affine_2d(a, b, &xy[2 * j]), -1e-9) << "point " << j << " right of an edge";
    }
    EXPECT_GT(area, 0.0);
  }
}

TEST(PointSets, NearestPointsAndCentroid) {
  const V set = {0, 0, 2, 0, 1, 0};
  double d;
  const double p[] = {1.5, 0};
  EXPECT_EQ(1, points_point_near_naive_2d(3, set.data(), p, &d));  // the first of two equally near
  EXPECT_EQ(0.5, d);
  // An empty set gives index 0 here and the distance r8_huge(); the form for many points below
  // marks the same case with -1.
  EXPECT_EQ(0, points_point_near_naive_2d(0, set.data(), p, &d));
  EXPECT_EQ(r8_huge(), d);
  const V set3 = {0, 0, 0, 5, 5, 5, 1, 1, 2};
  const double p3[] = {1, 1, 1};
  EXPECT_EQ(2, points_point_near_naive_3d(3, set3.data(), p3, &d));
  EXPECT_EQ(1.0, d);
  EXPECT_EQ(2, points_point_near_naive_nd(3, 3, set3.data(), p3, &d));
  // In one dimension only the first three numbers of set are read, and 2 is the nearest to 1.5, at
  // index 2.
  EXPECT_EQ(2, points_point_near_naive_nd(1, 3, set.data(), p, &d));  // 0, 0, 2 on a line
  EXPECT_EQ(0.5, d);

  const V tests = {-1, 0, 1.9, 0, 1.5, 0};
  std::unique_ptr<int[]> found(points_points_near_naive_2d(3, set.data(), 3, tests.data()));
  EXPECT_EQ((I{0, 1, 1}), I(found.get(), found.get() + 3));
  found.reset(points_points_near_naive_2d(0, set.data(), 2, tests.data()));
  EXPECT_EQ((I{-1, -1}), I(found.get(), found.get() + 2));
  const V tests3 = {4, 4, 4, 0, 0, 1};
  found.reset(points_points_near_naive_3d(3, set3.data(), 2, tests3.data()));
  EXPECT_EQ((I{1, 0}), I(found.get(), found.get() + 2));

  const V line = {0, 0, 1, 0, 5, 0};
  // The answer is the index of a set member, not a mean: 1 is the most central of 0, 1 and 5. Two
  // points tie and the first wins; an empty set gives -1.
  EXPECT_EQ(1, points_centroid_2d(3, line.data()));
  EXPECT_EQ(0, points_centroid_2d(2, line.data()));
  EXPECT_EQ(-1, points_centroid_2d(0, line.data()));

  // An offset of 1e-20 still counts as the same point as (0, 0), but 1e-10 does not.
  const double q[] = {1e-20, 0}, r[] = {1e-10, 0};
  EXPECT_FALSE(points_avoid_point_naive_2d(3, set.data(), q));
  EXPECT_TRUE(points_avoid_point_naive_2d(3, set.data(), r));
  EXPECT_TRUE(points_avoid_point_naive_2d(0, set.data(), q));
}

TEST(PointSets, DistancesBisectorsAndCollinearity) {
  int seed = 2468;
  for (int n = 0; n <= 6; ++n) {
    const V a = geomtest::uniform(n, -5, 5, seed), b = geomtest::uniform(n, -5, 5, seed);
    EXPECT_EQ(r8vec_distance(n, a.data(), b.data()), points_dist_nd(n, a.data(), b.data())) << n;
  }
  const double a[] = {1, 2, 3}, b[] = {4, 6, 3};
  EXPECT_EQ(5.0, points_dist_2d(a, b));
  EXPECT_EQ(5.0, points_dist_3d(a, b));
  EXPECT_EQ(0.0, points_dist_nd(-1, a, b));

  // Both bisectors hold the midpoint and points as far from either end.
  const double p1[] = {0, 0}, p2[] = {2, 0};
  double f, g, x0, y0, ia, ib, ic;
  points_bisect_line_par_2d(p1, p2, &f, &g, &x0, &y0);
  EXPECT_EQ((V{0, 1, 1, 0}), (V{f, g, x0, y0}));
  points_bisect_line_par_2d(p2, p1, &f, &g, &x0, &y0);
  EXPECT_EQ((V{0, -1, 1, 0}), (V{f, g, x0, y0}));  // only a negative f turns it round
  points_bisect_line_imp_2d(p1, p2, &ia, &ib, &ic);
  // The line is -2x + 2 = 0, that is x = 1, halfway between the points.
  EXPECT_EQ((V{-2, 0, 2}), (V{ia, ib, ic}));
  const double s1[] = {1, 3}, s2[] = {-2, 7};
  points_bisect_line_imp_2d(s1, s2, &ia, &ib, &ic);
  points_bisect_line_par_2d(s1, s2, &f, &g, &x0, &y0);
  // A step along the bisector away from the midpoint (-0.5, 5) must keep both ends equally far and
  // still satisfy the implicit form.
  const double far[] = {x0 + 4 * f, y0 + 4 * g};
  EXPECT_TRUE(near(points_dist_2d(far, s1), points_dist_2d(far, s2)));
  EXPECT_TRUE(near(0, ia * far[0] + ib * far[1] + ic, 1e-12));
  EXPECT_TRUE(near(0, ia * x0 + ib * y0 + ic, 1e-12));

  // The measure runs from 0 for points on one line to 1 for an equilateral triangle such as e1,
  // e2, e3. Three equal points also count as collinear.
  const double e1[] = {0, 0}, e2[] = {1, 0}, e3[] = {0.5, 0.8660254037844386}, l3[] = {7, 0};
  EXPECT_TRUE(near(1, points_colin_2d(e1, e2, e3)));
  EXPECT_EQ(0.0, points_colin_2d(e1, e2, l3));
  EXPECT_EQ(0.0, points_colin_2d(e1, e1, e1));
  const double f1[] = {0, 0, 0}, f2[] = {0, 1, 0}, f3[] = {0, 0.5, 0.8660254037844386}, m3[] = {0, 2, 0};
  EXPECT_TRUE(near(1, points_colin_3d(f1, f2, f3)));
  EXPECT_EQ(0.0, points_colin_3d(f1, f2, m3));
  // A triangle only 0.01 high on a base of 1 must score close to 0.
  EXPECT_LT(points_colin_2d(e1, e2, V{0.5, 0.01}.data()), 0.05);
}
