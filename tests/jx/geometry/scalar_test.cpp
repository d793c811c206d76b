/*
 * Exercises the real scalar helpers, the angle functions and the coordinate conversions, from
 * single values up to whole round trips. Results that must match to the last bit use EXPECT_EQ,
 * and those that pass through rounding use near or EXPECT_NEAR. Tables of cases hold the edges:
 * halves, overflow, NaN, zero vectors and angles just short of a full turn. The coordinate tests
 * first fix special points by hand, then send seeded random points out and back through each pair
 * of conversions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {
const double pi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

TEST(Constants, ExactValues) {
  // ldexp builds 2^-52, the gap between 1 and the next double, without rounding, so an exact
  // comparison is fair.
  EXPECT_EQ(std::ldexp(1.0, -52), r8_epsilon());
  EXPECT_EQ(std::numeric_limits<double>::infinity(), r8_huge());
  EXPECT_EQ(3.141592653589793, r8_pi());
}

TEST(RealScalars, Table) {
  EXPECT_EQ(2.5, r8_abs(-2.5));
  EXPECT_EQ(2.5f, r4_abs(-2.5f));
  EXPECT_EQ(3.0, r8_max(-1.0, 3.0));
  EXPECT_EQ(-1.0, r8_min(-1.0, 3.0));
  // Zero counts as positive here: the sign is 1, not 0.
  EXPECT_EQ(1.0, r8_sign(0.0));
  EXPECT_EQ(-1.0, r8_sign(-1e-300));
  EXPECT_TRUE(r8_sign_opposite_strict(-1.0, 2.0));
  EXPECT_TRUE(r8_sign_opposite_strict(2.0, -1.0));
  // Strict means that a zero operand is opposite to nothing, although r8_sign would give 1 for 0
  // and -1 for -1.
  EXPECT_FALSE(r8_sign_opposite_strict(0.0, -1.0));
  EXPECT_FALSE(r8_sign_opposite_strict(1.0, 2.0));
  double a = 1.0, b = 2.0;
  r8_swap(&a, &b);
  EXPECT_EQ(2.0, a);
  EXPECT_EQ(1.0, b);
}

TEST(RealScalars, NearestIntegerRoundsHalvesAwayAndClamps) {
  struct Case {
    double x;
    int expected;
  };
  // 2147483646.5 is a half that rounds away to exactly INT_MAX, the last value before clamping
  // takes over. Values beyond the int range stop at its ends, and NaN gives 0.
  const Case cases[] = {
      {2.5, 3},
      {-2.5, -3},
      {-0.4, 0},
      {0.49999999999999994, 0},  // adding 0.5 first would round it up to 1
      {-0.49999999999999994, 0},
      {2147483646.5, INT_MAX},
      {1e300, INT_MAX},
      {-1e300, INT_MIN},
      {std::numeric_limits<double>::infinity(), INT_MAX},
      {kNaN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, r8_nint(c.x)) << c.x;
  EXPECT_EQ(3, r4_nint(2.5f));
  EXPECT_EQ(-3, r4_nint(-2.5f));
  // The float just below one half, the same trap as in the double table; 3e9 in the next lines
  // lies past both ends of int.
  EXPECT_EQ(0, r4_nint(0.49999997f));
  EXPECT_EQ(INT_MAX, r4_nint(3e9f));
  EXPECT_EQ(INT_MIN, r4_nint(-3e9f));
}

TEST(RealScalars, ModpIsNeverNegative) {
  // The result lies in [0, |y|) whatever the signs: -1 + 3 = 2, and 7 - (-2)(-3) = 1.
  EXPECT_EQ(2.0, r8_modp(-1.0, 3.0));
  EXPECT_EQ(1.0, r8_modp(7.0, -3.0));
  EXPECT_EQ(0.5, r8_modp(4.5, 2.0));
  /* Quotients beyond the 32-bit range. */
  EXPECT_EQ(0.5, r8_modp(1e10 + 0.5, 1.0));
  // Near 1e10 doubles are 2^-19 apart, so the quarter is held exactly, and the result is 1 - 0.25
  // = 0.75 with no tolerance.
  EXPECT_EQ(0.75, r8_modp(-1e10 - 0.25, 1.0));
}

TEST(Angles, Atan4CoversTheWholeTurn) {
  struct Case {
    double y, x, expected;
  };
  // Arguments come as y, then x. The last three rows fix that NaN in either argument gives 0 and
  // does not spread.
  const Case cases[] = {
      {0, 0, 0},
      {0, 1, 0},
      {0, -1, pi},
      {1, 0, pi / 2},
      {-1, 0, 3 * pi / 2},
      {1, 1, pi / 4},
      {1, -1, 3 * pi / 4},
      {-1, -1, 5 * pi / 4},
      {-1, 1, 7 * pi / 4},
      {-1e-300, 1, 0},  // would round to 2π
      {kNaN, 1, 0},
      {1, kNaN, 0},
      {kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    const double a = atan4(c.y, c.x);
    EXPECT_TRUE(near(c.expected, a, 1e-15)) << c.y << ", " << c.x;
    // The turn is half open: 2π itself must come back as 0.
    EXPECT_LT(a, 2 * pi);
  }
  EXPECT_EQ(4.71238898038469, atan4(-1, 0));
}

TEST(Angles, DegreeTrigonometryAndConversions) {
  EXPECT_TRUE(near(0.5, sin_deg(30)));
  EXPECT_TRUE(near(0.5, cos_deg(60)));
  EXPECT_TRUE(near(1.0, tan_deg(45)));
  EXPECT_TRUE(near(1.0, cot_deg(45)));
  EXPECT_TRUE(near(1.0, cot_rad(pi / 4)));
  EXPECT_TRUE(near(2.0, csc_deg(30)));
  EXPECT_TRUE(near(2.0, sec_deg(60)));
  EXPECT_EQ(pi, degrees_to_radians(180));
  EXPECT_EQ(180.0, radians_to_degrees(pi));
  EXPECT_TRUE(near(pi / 2, dms_to_radians(90, 0, 0)));
  EXPECT_TRUE(near(-pi / 4, dms_to_radians(-45, 0, 0)));
  // One radian is 57° 17' 44.8", so the whole seconds given here fall short of it by less than one
  // second of arc, which is the tolerance.
  EXPECT_NEAR(1.0, dms_to_radians(57, 17, 44), pi / 180 / 3600);
  EXPECT_TRUE(near(1.0, haversine(pi)));
  EXPECT_TRUE(near(0.5, haversine(pi / 2)));
  // The pole gives an infinity; its sign is left open.
  EXPECT_TRUE(std::isinf(cot_rad(0.0)));
}

TEST(Angles, RadiansToDmsTruncatesEachPart) {
  struct Case {
    double a;
    int d, m, s;
  };
  // A negative angle carries its sign in each part. The row for π/2 guards against a product just
  // under 90, which would truncate to 89, 59, 59.
  const Case cases[] = {{1.0, 57, 17, 44}, {-1.0, -57, -17, -44}, {pi / 2, 90, 0, 0}, {0.0, 0, 0, 0}};
  for (const Case& c : cases) {
    // No case expects 9, so an output left unwritten shows.
    int d = 9, m = 9, s = 9;
    radians_to_dms(c.a, &d, &m, &s);
    EXPECT_EQ(c.d, d) << c.a;
    EXPECT_EQ(c.m, m) << c.a;
    EXPECT_EQ(c.s, s) << c.a;
  }
}

TEST(Angles, SinPowerIntegral) {
  // Over [0, π] each value is (n - 1)/n times the one two powers lower: 2 · 2/3 = 4/3, and π/2 ·
  // 3/4 = 3π/8. Even powers start from π and odd ones from 2.
  EXPECT_TRUE(near(pi, sin_power_int(0, pi, 0)));
  EXPECT_TRUE(near(2.0, sin_power_int(0, pi, 1)));
  EXPECT_TRUE(near(pi / 2, sin_power_int(0, pi, 2)));
  EXPECT_TRUE(near(4.0 / 3.0, sin_power_int(0, pi, 3)));
  EXPECT_TRUE(near(3 * pi / 8, sin_power_int(0, pi, 4)));
  /* Against Simpson's rule on an interval of no symmetry. */
  const double a = 0.3, b = 2.1;
  // Simpson's rule needs an even number of steps. Both ends weigh 1, odd points 4, inner even
  // points 2, and the sum is scaled by h/3.
  const int steps = 2000;
  for (int n = 0; n <= 7; ++n) {
    const double h = (b - a) / steps;
    double sum = std::pow(std::sin(a), n) + std::pow(std::sin(b), n);
    for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4 : 2) * std::pow(std::sin(a + i * h), n);
    EXPECT_NEAR(sum * h / 3, sin_power_int(a, b, n), 1e-10) << n;
  }
}

TEST(Angles, ArcCosineClamps) {
  // Arguments outside [-1, 1] are pulled to the nearer end, where std::acos alone would give NaN.
  // A real NaN must still pass through the clamp.
  EXPECT_EQ(0.0, arc_cosine(2.0));
  EXPECT_EQ(0.0, arc_cosine(1.0));
  EXPECT_EQ(pi, arc_cosine(-2.0));
  EXPECT_EQ(pi, arc_cosine(-1.0));
  EXPECT_EQ(std::acos(0.3), arc_cosine(0.3));
  EXPECT_TRUE(std::isnan(arc_cosine(kNaN)));
}

TEST(Coordinates, SpecialPoints) {
  const double origin[2] = {0, 0};
  // Starting at 1 shows that the zeros are written and not left over.
  double r = 1, t = 1;
  xy_to_polar(origin, &r, &t);
  EXPECT_EQ(0.0, r);
  EXPECT_EQ(0.0, t);

  // phi is measured from the positive z axis, so straight down is π; a point on that axis has no
  // azimuth, and theta is 0.
  const double down[3] = {0, 0, -2};
  double theta = 1, phi = 1;
  xyz_to_rtp(down, &r, &theta, &phi);
  EXPECT_EQ(2.0, r);
  EXPECT_EQ(pi, phi);
  EXPECT_EQ(0.0, theta);

  const double zero[3] = {0, 0, 0};
  xyz_to_rtp(zero, &r, &theta, &phi);
  EXPECT_EQ(0.0, r);
  EXPECT_EQ(0.0, theta);
  EXPECT_EQ(0.0, phi);
  xyz_to_tp(zero, &theta, &phi);
  EXPECT_EQ(0.0, theta);
  EXPECT_EQ(0.0, phi);

  double ra = 1, dec = 1;
  xyz_to_radec(zero, &ra, &dec);
  EXPECT_EQ(0.0, ra);
  // The zero vector has no declination, and NaN reports it, while ra still comes back as 0.
  EXPECT_TRUE(std::isnan(dec));

  /* Just below the x axis the azimuth rounds to 2π; ra must stay below 24. */
  const double below[3] = {1, -1e-300, 0};
  xyz_to_radec(below, &ra, &dec);
  EXPECT_EQ(0.0, ra);
  EXPECT_EQ(0.0, dec);

  // Right ascension is in hours and declination in degrees. The result is a new array that the
  // caller frees with delete[].
  double* z = radec_to_xyz(0, 90);
  EXPECT_TRUE(near({0, 0, 1}, z, 1e-15));
  delete[] z;
  double* x = tp_to_xyz(0, pi / 2);
  EXPECT_TRUE(near({1, 0, 0}, x, 1e-15));
  delete[] x;
}

TEST(Coordinates, RoundTripsOnSeededPoints) {
  int seed = 123456789;
  for (int k = 0; k < 200; ++k) {
    const std::vector<double> p = geomtest::uniform(3, -5, 5, seed);
    const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);

    double r, t, xy[2];
    xy_to_polar(p.data(), &r, &t);
    polar_to_xy(r, t, xy);
    EXPECT_TRUE(near({p[0], p[1]}, xy, 1e-14)) << k;

    double theta, phi, xyz[3];
    xyz_to_rtp(p.data(), &r, &theta, &phi);
    EXPECT_GE(theta, 0.0);
    EXPECT_LT(theta, 2 * pi);
    rtp_to_xyz(r, theta, phi, xyz);
    EXPECT_TRUE(near(p, xyz, 1e-14)) << k;

    // tp_to_xyz and radec_to_xyz take no radius and return unit vectors, so the comparison is with
    // the normalised point.
    const std::vector<double> u = {p[0] / norm, p[1] / norm, p[2] / norm};
    xyz_to_tp(u.data(), &theta, &phi);
    double* back = tp_to_xyz(theta, phi);
    EXPECT_TRUE(near(u, back, 1e-14)) << k;
    delete[] back;

    double ra, dec;
    xyz_to_radec(p.data(), &ra, &dec);
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 24.0);
    back = radec_to_xyz(ra, dec);
    EXPECT_TRUE(near(u, back, 1e-12)) << k;
    delete[] back;
  }
}

TEST(Coordinates, RadecDistance) {
  // An arc cosine is steep near 1: for a cosine of 1 - 1.1e-16 it already gives 1.5e-8, hence the
  // wide tolerance for equal points.
  EXPECT_NEAR(0.0, radec_distance_3d(3, 20, 3, 20), 2e-8);
  // 24 hours make a turn, so 6 hours are π/2 and 12 are π. The pole in the last case is π/2 from
  // the equator at any right ascension.
  EXPECT_TRUE(near(pi / 2, radec_distance_3d(0, 0, 6, 0)));
  EXPECT_TRUE(near(pi, radec_distance_3d(0, 0, 12, 0)));
  EXPECT_TRUE(near(pi / 2, radec_distance_3d(5, 0, 17, 90)));
}
