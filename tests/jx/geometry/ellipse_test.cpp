/*
 * Tests ellipse, annulus and disk routines with closed-form values, degenerate input and a
 * comparison against brute-force sampling. The nearest-point tests form the core: a table covers
 * the axes, the centre and the quadrants, a seeded run compares with dense sampling, and an
 * extreme ellipse provokes the iteration warning. Point arrays are flat x, y pairs; nearest points
 * and centroids are returned in arrays the caller must delete.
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

TEST(Ellipses, Areas) {
  EXPECT_TRUE(near(6 * pi, ellipse_area_2d(2, 3)));
  EXPECT_TRUE(near(3 * pi, annulus_area_2d(1, 2)));
  // Half the angle times the difference of the squared radii: pi / 2 * (4 - 1) = 1.5 * pi.
  EXPECT_TRUE(near(1.5 * pi, annulus_sector_area_2d(1, 2, 0, pi)));
  EXPECT_TRUE(near(0.75 * pi, annulus_sector_area_2d(1, 2, pi, 1.5 * pi)));
}

TEST(Ellipses, NearestPoint) {
  struct Case {
    double a, b;
    V p, q;
    // A negative value marks a row whose distance is not checked; the loop below skips it.
    double dist;
  };
  // For the point (1, 0) and semi-axes 2 and 1 the foot has x = 4 * 1 / (4 - 1) = 4/3 and y =
  // sqrt(1 - 4/9) = sqrt(5)/3. The squared distance is 1/9 + 5/9, so the distance is sqrt(6)/3.
  const double r5 = std::sqrt(5.0);
  const Case cases[] = {
      {2, 1, {3, 0}, {2, 0}, 1},
      {2, 1, {0, 3}, {0, 1}, 2},
      {2, 1, {0, 0.5}, {0, 1}, 0.5},
      {2, 1, {0, 0}, {0, 1}, 1},
      {2, 1, {2, 2}, {1.3856409305055573, 0.7211101184471921}, -1},
      {2, 1, {-2, -2}, {-1.3856409305055573, -0.7211101184471921}, -1},
      {2, 1, {-2, 2}, {-1.3856409305055573, 0.7211101184471921}, -1},
      // Inside, on the major axis within the evolute: off the axis.
      {2, 1, {1, 0}, {4.0 / 3, r5 / 3}, std::sqrt(6.0) / 3},
      {2, 1, {-1, 0}, {-4.0 / 3, r5 / 3}, std::sqrt(6.0) / 3},
      {-2, -1, {1, 0}, {4.0 / 3, r5 / 3}, std::sqrt(6.0) / 3},  // semi-axes taken by size
      {1, 2, {0, 1}, {r5 / 3, 4.0 / 3}, std::sqrt(6.0) / 3},
      {1, 2, {0.2, 0}, {1, 0}, 0.8},
      {3, 3, {0, 0}, {3, 0}, 3},  // a circle's centre
  };
  for (const Case& c : cases) {
    double* q = ellipse_point_near_2d(c.a, c.b, c.p.data());
    EXPECT_TRUE(near(c.q, q, 1e-12)) << c.a << " " << c.p[0] << " " << c.p[1];
    delete[] q;
    if (0 <= c.dist) {
      EXPECT_TRUE(near(c.dist, ellipse_point_dist_2d(c.a, c.b, c.p.data()))) << c.p[0];
    }
  }
  // Just off the major axis inside: the nearest point stays in p's quadrant.
  const double p[] = {1, 0.01};
  double* q = ellipse_point_near_2d(2, 1, p);
  EXPECT_GT(q[0], 0.0);
  EXPECT_GT(q[1], 0.0);
  EXPECT_TRUE(near(1.0, q[0] * q[0] / 4 + q[1] * q[1]));
  delete[] q;
}

TEST(Ellipses, NearestPointBeatsADenseSampling) {
  int seed = 1234;
  for (int i = 0; i < 200; ++i) {
    const V r = geomtest::uniform(4, -3, 3, seed);
    // Adding 0.2 keeps the semi-axes away from 0, where the ellipse equation below would divide by
    // zero.
    const double a = 0.2 + std::fabs(r[0]), b = 0.2 + std::fabs(r[1]), p[] = {r[2], r[3]};
    double* q = ellipse_point_near_2d(a, b, p);
    EXPECT_TRUE(near(1.0, q[0] * q[0] / (a * a) + q[1] * q[1] / (b * b), 1e-12)) << i;
    const double d = points_dist_2d(p, q);
    double best = r8_huge();
    for (int k = 0; k < 2000; ++k) {
      const double t = 2 * pi * k / 2000, s[] = {a * std::cos(t), b * std::sin(t)};
      best = r8_min(best, points_dist_2d(p, s));
    }
    // A sampled point can never be closer than the true nearest one, so the bound is one-sided;
    // 1e-12 allows for rounding.
    EXPECT_LE(d, best + 1e-12) << i << ": " << a << " " << b << " " << p[0] << " " << p[1];
    EXPECT_TRUE(near(d, ellipse_point_dist_2d(a, b, p), 1e-15));
    delete[] q;
  }
}

TEST(Ellipses, IterationLimitWarnsAndKeepsItsPoint) {
  const double p[] = {2e9, 1e-20};
  double* q = nullptr;
  // q is declared outside the lambda because the call must return a usable point in spite of the
  // warning, which goes to stdout.
  const geomtest::Outcome o = geomtest::run([&] { q = ellipse_point_near_2d(1e9, 1, p); });
  EXPECT_FALSE(o.ended);
  EXPECT_EQ("\nELLIPSE_POINT_NEAR_2D - Warning!\n  Reached iteration limit.\n  T = 6.1957e-31\n  F = 6.1957e-13\n",
            o.out);
  EXPECT_EQ("", o.err);
  EXPECT_TRUE(near({1e9, 0}, q));
  delete[] q;
}

TEST(Ellipses, PointsAroundEllipsesArcsAndSuperEllipses) {
  const double h = std::sqrt(0.5);
  double p[16];
  const double pc[] = {1, 1}, o[] = {0, 0};
  // A quarter turn points the long axis upwards, so the first point is (1, 1 + 2). Four points
  // stand a quarter turn apart and the first is not repeated.
  ellipse_points_2d(pc, 2, 1, pi / 2, 4, p);
  EXPECT_TRUE(near({1, 3, 0, 1, 1, -1, 2, 1}, p, 1e-15));
  // An arc includes both of its ends: three points lie at 0, 45 and 90 degrees. A single point, as
  // in the next call, lies at the middle.
  ellipse_points_arc_2d(o, 2, 1, 0, 0, pi / 2, 3, p);
  EXPECT_TRUE(near({2, 0, 2 * h, h, 0, 1}, p, 1e-15));
  ellipse_points_arc_2d(o, 2, 1, 0, 0, pi / 2, 1, p);
  EXPECT_TRUE(near({2 * h, h}, p));
  // The end angle lies below the start, so the arc runs on from 90 to 360 degrees with its middle
  // at 225.
  ellipse_points_arc_2d(o, 2, 1, 0, pi / 2, 0, 3, p);  // the long way round
  EXPECT_TRUE(near({0, 1, -2 * h, -h, 2, 0}, p, 1e-15));
  // Exponent 2 squares the cosine and sine but keeps their signs: at 45 degrees 2 * 0.5 = 1 and 1
  // * 0.5 = 0.5.
  super_ellipse_points_2d(o, 2, 1, 2, 0, 8, p);
  EXPECT_TRUE(near({2, 0, 1, 0.5, 0, 1, -1, 0.5, -2, 0, -1, -0.5, 0, -1, 1, -0.5}, p, 1e-15));
  super_ellipse_points_2d(o, 2, 1, 1, pi / 6, 8, p);  // exponent 1: the ellipse
  double e[16];
  ellipse_points_2d(o, 2, 1, pi / 6, 8, e);
  EXPECT_TRUE(near(std::vector<double>(e, e + 16), p));

  // Counts of zero or less must write nothing, so the sentinels survive.
  double untouched[2] = {7, 7};
  ellipse_points_2d(pc, 2, 1, 0, 0, untouched);
  ellipse_points_arc_2d(pc, 2, 1, 0, 0, 1, 0, untouched);
  super_ellipse_points_2d(pc, 2, 1, 2, 0, -1, untouched);
  EXPECT_TRUE(near({7, 7}, untouched));
}

TEST(Ellipses, AnnulusSectorCentroid) {
  const double o[] = {0, 0}, pc[] = {1, 2};
  // The centroid lies on the bisector at radius 4 * sin(pi/4) * (8 - 1) / (3 * (pi/2) * (4 - 1)),
  // about 1.4005; times cos(45 degrees) this gives 0.9903.
  double* c = annulus_sector_centroid_2d(o, 1, 2, 0, pi / 2);
  EXPECT_TRUE(near({0.9902974236829043, 0.9902974236829042}, c));
  delete[] c;
  c = annulus_sector_centroid_2d(pc, 1, 2, pi / 2, pi);
  EXPECT_TRUE(near({1 - 0.9902974236829042, 2 + 0.9902974236829043}, c));
  delete[] c;
  // A sector without width has no area to divide by, so the result is NaN.
  c = annulus_sector_centroid_2d(o, 1, 2, 1, 1);
  EXPECT_TRUE(std::isnan(c[0]));
  delete[] c;
}

TEST(Ellipses, DiskDistance) {
  struct Case {
    V axis, p;
    double dist;
  };
  // The distance combines the height over the disk's plane with the overshoot past radius 1. For
  // axis (0, 0, 2) and point (3, 0, 4) these are 4 and 3 - 1 = 2, giving sqrt(20); the axis need
  // not be a unit vector. A zero axis yields -r8_huge().
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 0}, 0},
      {{0, 0, 1}, {0.5, 0, 2}, 2},
      {{0, 0, 1}, {0.5, 0, -2}, 2},
      {{0, 0, 1}, {2, 0, 0}, 1},
      {{0, 0, 1}, {0.5, 0.5, 0}, 0},
      {{0, 0, 2}, {3, 0, 4}, std::sqrt(20.0)},
      {{0, 3, 0}, {0, -1, 3}, std::sqrt(5.0)},
      {{0, 0, 0}, {1, 1, 1}, -r8_huge()},
  };
  const double pc[] = {0, 0, 0};
  for (const Case& c : cases)
    EXPECT_TRUE(near(c.dist, disk_point_dist_3d(pc, 1, c.axis.data(), c.p.data()))) << c.p[0] << " " << c.p[2];
  const double zero[] = {0, 0, 0};
  EXPECT_EQ(0.0, disk_point_dist_3d(pc, 1, zero, pc));  // the centre before the axis
}
