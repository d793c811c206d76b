/*
 * Checks the fitting of a parabola through three samples and the search for a minimum from three
 * samples. Each case packs its samples as x1, y1, x2, y2, x3, y3 and runs through one shared loop.
 * Outputs are preset to 9, which no case expects, so a routine that leaves one unwritten is
 * noticed on its failure paths too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

TEST(Parabolas, VertexStatusAndCoefficients) {
  struct Case {
    const char* what;
    double p[6];
    int status;
    double x, y, a, b, c;
  };
  // Status 0 is a true parabola, 1 means two equal abscissae, 2 a sloping line and 3 a level one.
  // For the shifted case x * x - 5x + 7 has its vertex at 2.5, where it is 6.25 - 12.5 + 7 = 0.75.
  const Case cases[] = {
      {"through the origin", {-1, 1, 0, 0, 1, 1}, 0, 0, 0, 1, 0, 0},
      {"shifted", {1, 3, 2, 1, 4, 3}, 0, 2.5, 0.75, 1, -5, 7},
      {"collinear", {0, 0, 1, 1, 2, 2}, 2, 0, 0, 0, 1, 0},
      {"level", {0, 5, 1, 5, 2, 5}, 3, 0, 5, 0, 0, 0},
      {"x1 = x3", {1, 0, 2, 1, 1, 3}, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    const double* p = k.p;
    double x = 9, y = 9, a = 9, b = 9, c = 9;
    EXPECT_EQ(k.status, parabola_ex(p[0], p[1], p[2], p[3], p[4], p[5], &x, &y)) << k.what;
    EXPECT_TRUE(near(k.x, x)) << k.what;
    EXPECT_TRUE(near(k.y, y)) << k.what;
    // Marked again, because parabola_ex has just written the values that parabola_ex2 must produce
    // itself.
    x = y = 9;
    EXPECT_EQ(k.status, parabola_ex2(p[0], p[1], p[2], p[3], p[4], p[5], &x, &y, &a, &b, &c)) << k.what;
    EXPECT_TRUE(near(k.x, x)) << k.what;
    EXPECT_TRUE(near(k.y, y)) << k.what;
    EXPECT_TRUE(near(k.a, a)) << k.what;
    EXPECT_TRUE(near(k.b, b)) << k.what;
    EXPECT_TRUE(near(k.c, c)) << k.what;
  }
}

TEST(Parabolas, SingularSystemForDistinctXIsNoParabola) {
  /* The determinant of the tiny abscissae underflows to 0. */
  double x = 9, y = 9, a = 9, b = 9, c = 9;
  // The product of the differences is about 2e-330, below the smallest double, so status 2 is
  // returned although the ordinates 1, 0, 1 do not lie on a line.
  EXPECT_EQ(2, parabola_ex2(1e-110, 1, 2e-110, 0, 3e-110, 1, &x, &y, &a, &b, &c));
  EXPECT_EQ(0.0, x);
  EXPECT_EQ(0.0, y);
}

TEST(Minimisation, Minquad) {
  struct Case {
    const char* what;
    double p[6];
    bool ok;
    double x, y;
  };
  // The first case fits 0.75x * x - 1.75x + 1, whose vertex is at 1.75 / 1.5 = 7/6. In the fourth
  // the vertex is at 2.5, beyond the samples, so the lowest sample wins.
  const Case cases[] = {
      {"vertex below the lowest sample", {0, 1, 1, 0, 2, 0.5}, true, 7.0 / 6.0, -1.0 / 48.0},
      {"vertex is the sample", {0, 1, 1, 0, 3, 4}, true, 1, 0},
      {"concave: first lowest sample", {0, 0, 1, 1, 2, 0}, true, 0, 0},
      {"vertex outside the range", {0, 3, 1, 2, 2, 1.5}, true, 2, 1.5},
      {"collinear", {0, 3, 1, 2, 2, 1}, true, 2, 1},
      {"equal x", {1, 0, 1, 1, 2, 3}, false, 0, 0},
  };
  for (const Case& k : cases) {
    const double* p = k.p;
    double x = 9, y = 9;
    EXPECT_EQ(k.ok, minquad(p[0], p[1], p[2], p[3], p[4], p[5], &x, &y)) << k.what;
    EXPECT_TRUE(near(k.x, x)) << k.what;
    EXPECT_TRUE(near(k.y, y)) << k.what;
  }
}

TEST(Minimisation, Minabs) {
  struct Case {
    const char* what;
    double p[6];
    double x, y;
  };
  // In the last case the steeper slope, 2, is used for both arms: 1 - 2x meets 2x - 2 at x = 0.75,
  // y = -0.5. Monotone samples give their lowest end.
  const Case cases[] = {
      {"V through the samples", {0, 2, 1, 1, 3, 1}, 2, 0},
      {"same samples in another order", {3, 1, 0, 2, 1, 1}, 2, 0},
      {"rising", {0, 0, 1, 1, 2, 2}, 0, 0},
      {"falling", {0, 2, 1, 1, 2, 0}, 2, 0},
      {"steeper right arm", {0, 1, 1, 0, 2, 2}, 0.75, -0.5},
  };
  for (const Case& k : cases) {
    const double* p = k.p;
    double x = 9, y = 9;
    minabs(p[0], p[1], p[2], p[3], p[4], p[5], &x, &y);
    EXPECT_TRUE(near(k.x, x)) << k.what;
    EXPECT_TRUE(near(k.y, y)) << k.what;
  }
}
