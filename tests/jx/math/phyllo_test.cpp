#include <gtest/gtest.h>

#include <cmath>

#include "jx/math/phyllo.h"

namespace {

/* Whole surfaces from the textbook formulas. */
double oblateWhole(double a, double c) {
  const double e = std::sqrt(1 - c * c / (a * a));
  return 2 * M_PI * a * a + M_PI * c * c / e * std::log((1 + e) / (1 - e));
}

double prolateWhole(double a, double c) {
  const double e = std::sqrt(1 - a * a / (c * c));
  return 2 * M_PI * a * a * (1 + c / (a * e) * std::asin(e));
}

}  // namespace

TEST(EllipseArea, FromPoleToPole) {
  const double shapes[][2] = {{2, 1}, {1, 2}, {5, 0.5}, {0.3, 4}};
  for (const auto& s : shapes) {
    const double a = s[0], c = s[1];
    const double whole = a > c ? oblateWhole(a, c) : prolateWhole(a, c);
    EXPECT_NEAR(0, jx::getEllipseArea(a, c, -c), 1e-9 * whole) << a << " " << c;
    EXPECT_NEAR(whole, jx::getEllipseArea(a, c, c), 1e-9 * whole) << a << " " << c;
    EXPECT_NEAR(whole / 2, jx::getEllipseArea(a, c, 0), 1e-9 * whole) << a << " " << c;
    // Symmetric about the equator and growing with the height.
    double last = -1;
    for (double t = -1; t <= 1.0001; t += 0.125) {
      const double area = jx::getEllipseArea(a, c, t * c);
      EXPECT_NEAR(whole, area + jx::getEllipseArea(a, c, -t * c), 1e-9 * whole);
      EXPECT_GT(area, last);
      last = area;
    }
  }
  EXPECT_NEAR(0, jx::getEllipseArea(2, 1, -1), 1e-12);
}

/* A sphere's zone below h is 2 pi c (c + h); the spheroids just oblate and
   just prolate of it come within 2 d of it (d their relative difference in
   radius) as the true areas do, down to a difference of one ulp. */
TEST(EllipseArea, SphereIsTheLimitOfTheSpheroidsAroundIt) {
  const double heights[] = {-1, -0.5, 0, 0.3, 1};
  for (double c : {1.0, 2.5, 1e-3, 1e5}) {
    const double whole = 4 * M_PI * c * c;
    for (double t : heights) {
      const double sphere = 2 * M_PI * c * c * (1 + t);
      EXPECT_NEAR(sphere, jx::getEllipseArea(c, c, t * c), 1e-15 * whole) << c << " " << t;
      for (double d : {1e-3, 1e-6, 1e-9, 1e-12, 0x1p-52})
        for (double side : {1.0, -1.0}) {
          const double a = c * (1 + side * d);
          EXPECT_NEAR(sphere, jx::getEllipseArea(a, c, t * c), (2 * d + 1e-15) * whole)
              << "a " << a << " c " << c << " h " << t * c;
        }
    }
  }
}

TEST(FindEllipseH, Ends) {
  const double whole = jx::getEllipseArea(2, 1, 1);
  EXPECT_EQ(0, jx::findEllipseH(2, 1, -5));
  EXPECT_EQ(1, jx::findEllipseH(2, 1, whole));
  EXPECT_EQ(1, jx::findEllipseH(2, 1, whole * 2));
  EXPECT_EQ(0, jx::findEllipseH(2, 1, whole / 2));  // the first guess matches
}

TEST(FindEllipseH, InvertsTheArea) {
  const double cases[][3] = {{2, 1, 0.3}, {2, 1, -0.8}, {1, 2, 1.7}, {0.5, 3, -2.2}, {7, 0.2, 0.05}};
  for (const auto& k : cases) {
    const double a = k[0], c = k[1], area = jx::getEllipseArea(a, c, k[2]);
    const double h = jx::findEllipseH(a, c, area);
    EXPECT_LE(std::fabs(jx::getEllipseArea(a, c, h) - area), 0.001) << a << " " << c;
    EXPECT_NEAR(k[2], h, 0.01) << a << " " << c;
  }
}

/* On a sphere as on any spheroid, and the same height as for the
   spheroids beside it; nothing is written. */
TEST(FindEllipseH, InvertsTheSpheresArea) {
  const double cases[][2] = {{1, 0.3}, {1, -0.8}, {1.5, 0}, {2, 1.7}, {0.5, -0.45}};
  for (const auto& k : cases) {
    const double c = k[0], area = jx::getEllipseArea(c, c, k[1]);
    testing::internal::CaptureStderr();
    const double h = jx::findEllipseH(c, c, area);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_LE(std::fabs(jx::getEllipseArea(c, c, h) - area), 0.001) << c << " " << k[1];
    EXPECT_NEAR(k[1], h, 0.01) << c;
    for (double side : {1.0, -1.0}) EXPECT_NEAR(h, jx::findEllipseH(c * (1 + side * 1e-9), c, area), 0.01) << c;
  }
  EXPECT_EQ(0, jx::findEllipseH(1, 1, -1));
  EXPECT_EQ(1, jx::findEllipseH(1, 1, 4 * M_PI));
}

TEST(FindEllipseH, EndsWhereNoHeightMeetsTheTolerance) {
  // Areas of this size are spaced wider than 0.001 apart.
  const double a = 3e7, c = 1e7;
  const double area = jx::getEllipseArea(a, c, c) / 3;
  const double h = jx::findEllipseH(a, c, area);
  const double got = jx::getEllipseArea(a, c, h);
  EXPECT_GT(std::fabs(got - area), 0.001);  // ended by the step bound
  EXPECT_NEAR(area, got, area * 1e-12);
  EXPECT_GT(h, -c);
  EXPECT_LT(h, 0);
}

TEST(AngleFromH, ProfileSlope) {
  EXPECT_EQ(0, jx::getAngleFromH(2, 1, 0));
  EXPECT_NEAR(-M_PI / 6, jx::getAngleFromH(1, 1, 0.5), 1e-12);
  EXPECT_NEAR(M_PI / 6, jx::getAngleFromH(1, 1, -0.5), 1e-12);
  EXPECT_NEAR(-std::atan(2 * 0.5 / std::sqrt(0.75)), jx::getAngleFromH(2, 1, 0.5), 1e-12);
  EXPECT_EQ(-M_PI / 2, jx::getAngleFromH(2, 3, 3));
  EXPECT_EQ(M_PI / 2, jx::getAngleFromH(2, 3, -3));
}
