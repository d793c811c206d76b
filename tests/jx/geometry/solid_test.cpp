/*
 * Checks containment, distances, volumes and sampled curves for cylinders, cones, tori, pyramids,
 * parallelepipeds and helices. The cylinder gets most of the attention: one table runs through all
 * its point routines, and random points on slanted axes test the case where a point has no
 * sideways direction. Expected values come from plain geometry, worked out apart from the routines
 * under test. Solids without length or volume have fixed answers of their own. Arrays returned by
 * the routines belong to the caller and are held in unique_ptr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

const double pi = 3.141592653589793;
const double inf = HUGE_VAL;
const double a0[3] = {0, 0, 0}, a10[3] = {0, 0, 10};

// dist is the distance to the surface and is not negative; signed_dist is the same number,
// negative inside. Points on the surface count as inside with distance 0. For the point (3, 0, 11)
// the nearest point is on the rim, √(1 + 1) away.
struct CylinderCase {
  V p;
  bool inside;
  double dist, signed_dist;
  V nearest;
};

/* The cylinder from (0, 0, 0) to (0, 0, 10) of radius 2. */
const CylinderCase cylinder_cases[] = {
    {{1, 0, 5}, true, 1, -1, {2, 0, 5}},
    {{0, 0, 5}, true, 2, -2, {2, 0, 5}},        // on the axis: to the side
    {{0, 0, 0.5}, true, 0.5, -0.5, {0, 0, 0}},  // on the axis, nearer an end
    {{1.5, 0, 0.2}, true, 0.2, -0.2, {1.5, 0, 0}},
    {{1.5, 0, 9.9}, true, 0.1, -0.1, {1.5, 0, 10}},
    {{3, 0, 5}, false, 1, 1, {2, 0, 5}},
    {{0, 0, -1}, false, 1, 1, {0, 0, 0}},
    {{3, 0, 11}, false, std::sqrt(2.0), std::sqrt(2.0), {2, 0, 10}},
    {{0, 3, -4}, false, std::sqrt(17.0), std::sqrt(17.0), {0, 2, 0}},
    {{2, 0, 5}, true, 0, 0, {2, 0, 5}},
    {{0, 0, 0}, true, 0, 0, {0, 0, 0}},
    {{0, 0, 10}, true, 0, 0, {0, 0, 10}},
};

}  // namespace

TEST(Cylinders, InsideDistancesAndNearestPoints) {
  for (const CylinderCase& c : cylinder_cases) {
    EXPECT_EQ(c.inside, cylinder_point_inside_3d(a0, a10, 2, c.p.data())) << c.p[0] << " " << c.p[2];
    EXPECT_TRUE(near(c.dist, cylinder_point_dist_3d(a0, a10, 2, c.p.data()))) << c.p[0] << " " << c.p[2];
    EXPECT_TRUE(near(c.signed_dist, cylinder_point_dist_signed_3d(a0, a10, 2, c.p.data()))) << c.p[0] << " " << c.p[2];
    std::unique_ptr<double[]> pn(cylinder_point_near_3d(a0, a10, 2, c.p.data()));
    // On the axis at height 5 each point of the side circle is equally near; the table fixes (2,
    // 0, 5) as the one returned.
    EXPECT_TRUE(near(c.nearest, pn.get())) << c.p[0] << " " << c.p[2];
  }
  // No length: nothing inside and no distance.
  const double p[3] = {0, 0, 0};
  // Equal end points leave the axis without a direction. Each routine reports that in its own way:
  // false, minus infinity, or NaN coordinates.
  EXPECT_FALSE(cylinder_point_inside_3d(a0, a0, 2, p));
  EXPECT_EQ(-inf, cylinder_point_dist_3d(a0, a0, 2, p));
  EXPECT_EQ(-inf, cylinder_point_dist_signed_3d(a0, a0, 2, p));
  std::unique_ptr<double[]> pn(cylinder_point_near_3d(a0, a0, 2, p));
  EXPECT_TRUE(std::isnan(pn[0]));
}

TEST(Cylinders, PointsOnASlantedAxisAreInside) {
  // The squared distance less the squared height rounds below zero on the
  // axis: the offset's own length does not.
  const double p1[3] = {0.1, -0.3, 0.7}, p2[3] = {1.3, 2.9, -1.1};
  const double length = r8vec_distance(3, p1, p2);
  int seed = 77;
  for (int i = 0; i < 200; ++i) {
    const double s = r8_uniform(0.01, 0.99, &seed);
    double p[3];
    for (int c = 0; c < 3; ++c) p[c] = p1[c] + s * (p2[c] - p1[c]);
    EXPECT_TRUE(cylinder_point_inside_3d(p1, p2, 0.5, p));
    // From the axis the surface is reached either sideways, at the radius, or along the axis to
    // one of the two ends, whichever is shortest.
    const double expect = r8_min(0.5, r8_min(s * length, (1 - s) * length));
    EXPECT_TRUE(near(expect, cylinder_point_dist_3d(p1, p2, 0.5, p), 1e-7));
    EXPECT_TRUE(near(-expect, cylinder_point_dist_signed_3d(p1, p2, 0.5, p), 1e-7));
  }
}

TEST(Cylinders, NearestPointsOfPointsOnASlantedAxis) {
  /* Seen from an axis point at height t the nearest surface lies at
     min(r, t, L - t): the side at distance r straight across the axis, or an
     end disk. Measured here by cross and dot products with the axis. */
  struct Axis {
    V p1, p2;
    double r;
  };
  const Axis axes[] = {
      {{0, 0, 0}, {1, 1, 1}, 0.5},
      {{0.1, -0.3, 0.7}, {1.3, 2.9, -1.1}, 0.5},
      {{1000, -2000, 500}, {1001, -1998, 503}, 0.25},  // rounding of the coordinates, not of the length
  };
  int seed = 4711;
  for (const Axis& c : axes) {
    V a(3);
    for (int i = 0; i < 3; ++i) a[i] = c.p2[i] - c.p1[i];
    const double length = r8vec_norm(3, a.data());
    // With a of length 1, the dot product below is a height along the axis and the cross product's
    // length a distance from it.
    for (double& x : a) x /= length;
    for (int k = 0; k < 300; ++k) {
      // The first axis, the only one that starts at x = 0, begins with s = 0.3. There t = 0.3 · √3
      // = 0.52, just over the radius 0.5, so the side wins narrowly.
      const double s = k == 0 && c.p1[0] == 0 ? 0.3 : r8_uniform(0.02, 0.98, &seed);
      double p[3];
      for (int i = 0; i < 3; ++i) p[i] = c.p1[i] + s * (c.p2[i] - c.p1[i]);
      std::unique_ptr<double[]> pn(cylinder_point_near_3d(c.p1.data(), c.p2.data(), c.r, p));
      double w[3], dp[3];
      for (int i = 0; i < 3; ++i) {
        w[i] = pn[i] - c.p1[i];
        dp[i] = pn[i] - p[i];
      }
      std::unique_ptr<double[]> across(r8vec_cross_product_3d(w, a.data()));
      const double height = r8vec_dot_product(3, w, a.data()), radial = r8vec_norm(3, across.get());
      const double t = s * length, nearest = r8_min(c.r, r8_min(t, length - t));
      EXPECT_TRUE(near(nearest, r8vec_norm(3, dp), 1e-9)) << c.p1[0] << " " << s;
      // When the side is nearest, the point must lie at the radius and at the same height as p.
      if (nearest == c.r) {
        EXPECT_TRUE(near(c.r, radial, 1e-9)) << c.p1[0] << " " << s;
        EXPECT_TRUE(near(t, height, 1e-9)) << c.p1[0] << " " << s;
      } else {
        // Each axis is longer than twice its radius, so a t below the radius means that the first
        // end is the nearer one; otherwise it is the far end.
        EXPECT_TRUE(near(t < c.r ? 0.0 : length, height, 1e-9)) << c.p1[0] << " " << s;
        EXPECT_LE(radial, c.r) << c.p1[0] << " " << s;
      }
    }
  }
}

TEST(SimpleSolids, VolumesAreasAndCentroids) {
  const double z2[3] = {0, 0, 2}, z4[3] = {0, 0, 4};
  EXPECT_TRUE(near(2 * pi, cylinder_volume_3d(a0, z2, 1)));
  // The first argument is the height and the second the radius. The slant is √(9 + 16) = 5, so the
  // area 20π = π · 4 · 5 is the side without the base disk, and the volume is π · 16 · 3 / 3.
  EXPECT_TRUE(near(20 * pi, cone_area_3d(3, 4)));
  EXPECT_TRUE(near(16 * pi, cone_volume_3d(3, 4)));
  EXPECT_TRUE(near(12 * pi * pi, torus_area_3d(3, 1)));
  EXPECT_TRUE(near(6 * pi * pi, torus_volume_3d(3, 1)));
  // Height 3 on a square base of side 2: 4 · 3 / 3 = 4.
  EXPECT_TRUE(near(4.0, pyramid_volume_3d(3, 2)));
  std::unique_ptr<double[]> c(cone_centroid_3d(7, a0, z4));
  // The centroid lies a quarter of the way from the base to the apex, at 1 of 4, and the radius 7
  // plays no part.
  EXPECT_EQ(V({0, 0, 1}), V(c.get(), c.get() + 3));
}

TEST(Parallelepipeds, ContainmentOfBoxesAndSkewedSolids) {
  const double p2[3] = {2, 0, 0}, p3[3] = {0, 3, 0}, p4[3] = {0, 0, 4};
  // far is the corner opposite a0 and counts as inside; past is just over the face x = 2.
  const double far[3] = {2, 3, 4}, past[3] = {2.0001, 1, 1}, mid[3] = {1, 1, 1};
  EXPECT_TRUE(parallelepiped_contains_point_3d(a0, p2, p3, p4, a0));
  EXPECT_TRUE(parallelepiped_contains_point_3d(a0, p2, p3, p4, far));
  EXPECT_TRUE(parallelepiped_contains_point_3d(a0, p2, p3, p4, mid));
  EXPECT_FALSE(parallelepiped_contains_point_3d(a0, p2, p3, p4, past));

  // Skewed: the edges' own coordinates decide, up to their boundary.
  const double s1[3] = {1, 1, 1}, s2[3] = {3, 1, 1}, s3[3] = {2, 3, 1}, s4[3] = {2, 2, 3};
  // The edges from s1 to s2, s3 and s4, which must be kept in step with them. Their determinant is
  // 2 · 2 · 2 = 8, the volume used below.
  const double e[3][3] = {{2, 0, 0}, {1, 2, 0}, {1, 1, 2}};
  // Places a point by its coordinates along the three edges; it is inside when all three lie in
  // [0, 1].
  auto at = [&](double a, double b, double c, double p[3]) {
    for (int i = 0; i < 3; ++i) p[i] = s1[i] + a * e[0][i] + b * e[1][i] + c * e[2][i];
  };
  double p[3];
  at(0.95, 0.95, 0.05, p);
  EXPECT_TRUE(parallelepiped_contains_point_3d(s1, s2, s3, s4, p));
  at(0.5, 0.5, 1.02, p);
  EXPECT_FALSE(parallelepiped_contains_point_3d(s1, s2, s3, s4, p));
  at(-0.02, 0.9, 0.9, p);
  EXPECT_FALSE(parallelepiped_contains_point_3d(s1, s2, s3, s4, p));
  // Hits in the bounding box [1, 5] × [1, 4] × [1, 3] (volume 24) against
  // the solid's volume 8.
  int seed = 1618;
  const int n = 40000;
  int hits = 0;
  for (int i = 0; i < n; ++i) {
    const double q[3] = {r8_uniform(1, 5, &seed), r8_uniform(1, 4, &seed), r8_uniform(1, 3, &seed)};
    if (parallelepiped_contains_point_3d(s1, s2, s3, s4, q)) ++hits;
  }
  // The solid fills a third of the box, so about 13333 of the 40000 points should hit. The fixed
  // seed makes the count the same on each run.
  EXPECT_TRUE(near(8.0, 24.0 * hits / n, 0.02));
  // A flat solid holds nothing, not even its corner.
  const double f4[3] = {3, 3, 0};
  EXPECT_FALSE(parallelepiped_contains_point_3d(a0, p2, p3, f4, a0));
  EXPECT_FALSE(parallelepiped_contains_point_3d(a0, p2, p3, f4, mid));
}

TEST(Parallelepipeds, DistanceToTheNearestFace) {
  const double p2[3] = {2, 0, 0}, p3[3] = {0, 3, 0}, p4[3] = {0, 0, 4};
  // The distance is positive inside as well as outside: in is 1 from both faces across x, and
  // farther from the others. corner is nearest to (2, 3, 4), √3 away, and on lies in the face x =
  // 2.
  const double out[3] = {3, 1, 1}, in[3] = {1, 1.5, 2.5}, corner[3] = {3, 4, 5}, on[3] = {2, 1, 1};
  EXPECT_TRUE(near(1.0, parallelepiped_point_dist_3d(a0, p2, p3, p4, out)));
  EXPECT_TRUE(near(1.0, parallelepiped_point_dist_3d(a0, p2, p3, p4, in)));
  EXPECT_TRUE(near(std::sqrt(3.0), parallelepiped_point_dist_3d(a0, p2, p3, p4, corner)));
  EXPECT_EQ(0.0, parallelepiped_point_dist_3d(a0, p2, p3, p4, on));
}

TEST(Helices, PointsFromTheFirstAngleToTheLast) {
  V p(9, 7.0);
  // Three points split the angles from 0 to 2 evenly into 0, 1 and 2, and z is 0.5 times the
  // angle.
  helix_shape_3d(0.5, 3, 2, 0, 2, p.data());
  EXPECT_TRUE(
      near({2, 0, 0, 2 * std::cos(1.0), 2 * std::sin(1.0), 0.5, 2 * std::cos(2.0), 2 * std::sin(2.0), 1}, p.data()));
  helix_shape_3d(0.5, 1, 2, 0, 2, p.data());
  // A single point has no step between first and last, and takes the middle angle, 1.
  EXPECT_TRUE(near({2 * std::cos(1.0), 2 * std::sin(1.0), 0.5}, p.data()));
  p.assign(9, 7.0);
  // With no points the buffer must stay as it was.
  helix_shape_3d(0.5, 0, 2, 0, 2, p.data());
  EXPECT_EQ(V(9, 7.0), p);
}
